#!/usr/bin/env bash
# Adding a folder of 200 one-second clips to the real main window
# (bench/add_folder: TMainForm offscreen, AddDirectory, the real encoder
# probing several files at once while the event loop runs) until the adding
# has ended, against 200 runs of `ffmpeg -i` on the same clips, one after
# another from a generated sh script. Each round runs all three, in alternating
# order; prints the wall-time ratio (goal: at most 0.6) and the longest time
# the window went without handling events. The same lines run two at a time
# show what the machine allowed during the round (about 0.5 on 2 idle cores).
# ROUNDS, CLIPS, PROBE_JOBS (default: as many as the cores) and
# KORVEL_BUILD_DIR change the defaults.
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
for clip in "$work"/folder/*; do
    printf "'%s' -i '%s'\n" "$ffmpeg" "$clip"
done >"$work/ffmpeg-i.sh"

run_window() {
    QT_QPA_PLATFORM=offscreen "$build/bench/add_folder" --probe-jobs "${PROBE_JOBS:-0}" \
        "$work/folder" 2>/dev/null >"$work/window.log"
    awk '/^add folder:/ { print $3 }' "$work/window.log"
}
# What the machine allows at the moment: the same lines two at a time.
run_pairs() { wall xargs -d '\n' -P 2 -I {} sh -c {} <"$work/ffmpeg-i.sh"; }

echo "load before: $(load)"
run_window >/dev/null # warms the caches
: >"$work/rounds"
for round in $(seq 1 "$rounds"); do
    if [ $((round % 2)) -eq 1 ]; then
        w=$(run_window); f=$(wall sh "$work/ffmpeg-i.sh"); p=$(run_pairs)
    else
        p=$(run_pairs); f=$(wall sh "$work/ffmpeg-i.sh"); w=$(run_window)
    fi
    gap=$(awk '/^longest gap/ { print $(NF - 1) }' "$work/window.log")
    over=$(awk '/^gaps over/ { print $7 " / " $9 }' "$work/window.log")
    own=$(awk '/own CPU time:/ { print $(NF - 1) }' "$work/window.log")
    printf 'round %d: add folder %.3f s, ffmpeg -i %.3f s, ratio %.3f (two at a time %.3f s, %.3f)\n' \
        "$round" "$w" "$f" "$(calc "$w / $f")" "$p" "$(calc "$p / $f")"
    printf '  the window: own CPU time %s s, longest gap %s ms, gaps over 50 / 100 ms: %s (load %s)\n' \
        "$own" "$gap" "$over" "$(load)"
    echo "$w $f $p" >>"$work/rounds"
done
echo "load after: $(load)"
awk '{ w += $1; f += $2; p += $3 } END {
    printf "ratio of means:   %.3f (%.3f s / %.3f s); two at a time %.3f (%.3f s)\n", w / f, w / NR, f / NR, p / f, p / NR }' "$work/rounds"
echo "ratio of medians: $(calc "$(cut -d' ' -f1 "$work/rounds" | median) / $(cut -d' ' -f2 "$work/rounds" | median)")"
