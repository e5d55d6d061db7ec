#!/usr/bin/env bash
# Probing one clip through the encoder program (wmaspi.dll -i clip) against
# ffmpeg -i on the same clip, in one hyperfine run; prints the ratio of the
# mean times (goal: at most 1.10). Build first (scripts/test.sh or
# scripts/run.sh); KORVEL_BUILD_DIR names another build folder.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
encoder=${KORVEL_BUILD_DIR:-$root/build}/program/wmaspi.dll
ffmpeg=${KORVEL_FFMPEG:-ffmpeg}
runs=${RUNS:-100}

[ -x "$encoder" ] || { echo "no encoder program at $encoder: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip="$work/probe clip.mp4"
"$ffmpeg" -nostdin -v error -y -f lavfi -i testsrc=size=640x360:rate=25:duration=10 \
    -f lavfi -i sine=frequency=440:duration=10 -shortest "$clip"

# -N: no shell between hyperfine and the commands; -i: ffmpeg -i without an
# output file ends with status 1.
hyperfine -N -i --warmup 10 --runs "$runs" --export-csv "$work/probe.csv" \
    -n "encoder probe" "$encoder -i '$clip'" \
    -n "ffmpeg -i" "$ffmpeg -i '$clip'"

# Columns: command, mean, stddev, median, user, system, min, max (seconds).
awk -F, 'NR == 2 { em = $2; ed = $4; ec = $5 + $6 } NR == 3 { fm = $2; fd = $4; fc = $5 + $6 }
    END {
        printf "ratio encoder/ffmpeg, mean wall time:   %.3f (%.1f ms / %.1f ms)\n", em / fm, em * 1000, fm * 1000
        printf "ratio encoder/ffmpeg, median wall time: %.3f (%.1f ms / %.1f ms)\n", ed / fd, ed * 1000, fd * 1000
        printf "ratio encoder/ffmpeg, CPU time:         %.3f (%.1f ms / %.1f ms)\n", ec / fc, ec * 1000, fc * 1000
    }' "$work/probe.csv"
