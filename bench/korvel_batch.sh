#!/usr/bin/env bash
# The conversion batch through korvel-batch, ten 5-second clips.
# (a) MP4 profile: korvel-batch's whole run, its probes included, against
#     the encoder command lines it prints with --dry-run, run one after
#     another by sh (goal: at most 1.05). The batch's own "seconds" (from
#     its start to its end, korvel-batch --json) are printed beside it.
# (b) AVI profile: korvel-batch --jobs 2 against --jobs 1, beside the limit
#     the machine sets: the same conversions by ffmpeg alone, two side by
#     side (xargs -P 2) against one after the other (goal: the speed-up
#     within 5 % of that limit).
# Every round runs all the commands of a part, in alternating order.
# ROUNDS, CLIPS and KORVEL_BUILD_DIR change the defaults.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
rounds=${ROUNDS:-5}
clips=${CLIPS:-10}
mp4="MP4 - H.264 Video and AAC Audio"
avi="AVI - MPEG-4 Video and MP3 Audio"

build_targets korvel-batch wmaspi program_data
make_work
mkdir "$work/out"
make_batch_clips "$work/in" "$clips"
tool="$build/program/korvel-batch"

batch() { # PROFILE [OPTION...]
    "$tool" --profile "$1" --output "$work/out" --overwrite "${@:2}" "$work/in"
}
batch "$mp4" --dry-run >"$work/mp4.sh"
# The AVI conversions by ffmpeg itself, with the options the encoder program
# gives it (no banner, no terminal input).
batch "$avi" --dry-run | sed "s|^[^ ]*/wmaspi.dll |'$ffmpeg' -nostdin -hide_banner |" >"$work/avi.sh"
batch "$mp4" >/dev/null # warms the caches
batch "$avi" >/dev/null

# Prints the batch's "seconds", then the whole run's wall time.
mp4_batch() {
    local start end seconds
    start=$(date +%s.%N)
    seconds=$(batch "$mp4" --json | sed -n '/"event":"batch-ended"/s/.*"seconds":\([0-9.]*\).*/\1/p')
    end=$(date +%s.%N)
    echo "$seconds $(calc "$end - $start")"
}

echo "load before: $(load)"
echo "(a) $clips clips, $mp4: the whole run against its command lines by sh"
: >"$work/a"
for round in $(seq 1 "$rounds"); do
    if [ $((round % 2)) -eq 1 ]; then
        read -r b w < <(mp4_batch); c=$(wall sh "$work/mp4.sh")
    else
        c=$(wall sh "$work/mp4.sh"); read -r b w < <(mp4_batch)
    fi
    printf 'round %d: whole run %.3f s (batch %.3f s), command lines %.3f s, ratio %.3f (batch %.3f) (load %s)\n' \
        "$round" "$w" "$b" "$c" "$(calc "$w / $c")" "$(calc "$b / $c")" "$(load)"
    echo "$w $b $c" >>"$work/a"
done
awk '{ w += $1; b += $2; c += $3 } END {
    printf "ratio of means: %.3f whole run, %.3f batch (%.3f s, %.3f s / %.3f s)\n", w / c, b / c, w / NR, b / NR, c / NR }' "$work/a"
echo "ratio of medians: $(calc "$(cut -d' ' -f1 "$work/a" | median) / $(cut -d' ' -f3 "$work/a" | median)") whole run"

echo "(b) $clips clips, $avi: --jobs 2 against --jobs 1, ffmpeg two side by side against one after the other"
: >"$work/b"
jobs1() { wall batch "$avi" --jobs 1; }
jobs2() { wall batch "$avi" --jobs 2; }
ffmpeg1() { wall sh "$work/avi.sh"; }
ffmpeg2() { wall xargs -d '\n' -P 2 -I {} sh -c {} <"$work/avi.sh"; }
for round in $(seq 1 "$rounds"); do
    if [ $((round % 2)) -eq 1 ]; then
        j1=$(jobs1); f1=$(ffmpeg1); j2=$(jobs2); f2=$(ffmpeg2)
    else
        f2=$(ffmpeg2); j2=$(jobs2); f1=$(ffmpeg1); j1=$(jobs1)
    fi
    printf 'round %d: --jobs 1 %.3f s, --jobs 2 %.3f s, speed-up %.3f; ffmpeg %.3f s, two at once %.3f s, speed-up %.3f (load %s)\n' \
        "$round" "$j1" "$j2" "$(calc "$j1 / $j2")" "$f1" "$f2" "$(calc "$f1 / $f2")" "$(load)"
    echo "$j1 $j2 $f1 $f2" >>"$work/b"
done
awk '{ j1 += $1; j2 += $2; f1 += $3; f2 += $4 } END {
    printf "speed-up of means: %.3f korvel-batch (%.3f s / %.3f s), %.3f ffmpeg (%.3f s / %.3f s); %.3f of the limit\n",
        j1 / j2, j1 / NR, j2 / NR, f1 / f2, f1 / NR, f2 / NR, (j1 / j2) / (f1 / f2) }' "$work/b"
echo "load after: $(load)"
