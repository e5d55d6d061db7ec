#!/usr/bin/env bash
# Issue 5: adding a folder of 200 small clips through the real main window
# (bench/add_folder: TMainForm offscreen, AddDirectory, the real encoder
# probing each file) against 200 runs of `ffmpeg -i` on the same clips, one
# after another from a generated sh script. Each round runs both, in
# alternating order; prints the wall-time ratio (goal: at most 1.15) and the
# longest time the window went without handling events beside the longest
# probe (goal: no stall longer than one probe).
# ROUNDS, CLIPS and KORVEL_BUILD_DIR change the defaults.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
rounds=${ROUNDS:-5}
clips=${CLIPS:-200}

build_targets add_folder
make_work
mkdir "$work/folder"
# Half AVI (MPEG-4 and MP3), half MP4 (H.264 and AAC), one second each.
for i in $(seq -w 1 "$clips"); do
    if [ $((10#$i % 2)) -eq 0 ]; then ext=mp4; else ext=avi; fi
    echo "$work/folder/clip $i.$ext"
done | xargs -P 2 -I {} bash -c "$(declare -f make_clip); ffmpeg='$ffmpeg'; make_clip \"\$1\" 1 320x240" _ {}

# The same files in the same order, each probed by ffmpeg alone.
{
    echo '#!/bin/sh'
    for clip in "$work"/folder/*; do
        printf "'%s' -i '%s'\n" "$ffmpeg" "$clip"
    done
} >"$work/ffmpeg-i.sh"

run_window() {
    QT_QPA_PLATFORM=offscreen "$build/bench/add_folder" "$work/folder" 2>/dev/null >"$work/window.log"
    awk '/^add folder:/ { print $3 }' "$work/window.log"
}
run_ffmpeg() {
    local TIMEFORMAT='%3R'
    # ffmpeg -i without an output file ends with status 1.
    { time sh "$work/ffmpeg-i.sh" >/dev/null 2>&1 || true; } 2>&1
}

echo "load before: $(load)"
run_window >/dev/null # warms the caches
: >"$work/rounds"
for round in $(seq 1 "$rounds"); do
    if [ $((round % 2)) -eq 1 ]; then
        w=$(run_window); f=$(run_ffmpeg)
    else
        f=$(run_ffmpeg); w=$(run_window)
    fi
    gap=$(awk '/^longest gap/ { print $(NF - 1) }' "$work/window.log")
    probe=$(awk '/^probe per file/ { print $8 }' "$work/window.log")
    median_probe=$(awk '/^probe per file/ { print $5 }' "$work/window.log")
    outside=$(awk '/^longest part of a gap outside/ { print $9 }' "$work/window.log")
    printf 'round %d: add folder %.3f s, ffmpeg -i %.3f s, ratio %.3f\n' "$round" "$w" "$f" "$(calc "$w / $f")"
    printf '  longest gap %s ms, longest probe %s ms (median %s ms), longest part of a gap outside the probes %s ms (load %s)\n' \
        "$gap" "$probe" "$median_probe" "$outside" "$(load)"
    echo "$w $f" >>"$work/rounds"
done
echo "load after: $(load)"
awk '{ w += $1; f += $2 } END { printf "ratio of means:   %.3f (%.3f s / %.3f s)\n", w / f, w / NR, f / NR }' "$work/rounds"
echo "ratio of medians: $(calc "$(cut -d' ' -f1 "$work/rounds" | median) / $(cut -d' ' -f2 "$work/rounds" | median)")"
