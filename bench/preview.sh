#!/usr/bin/env bash
# Issue 11: the preview pane of the real main window (bench/preview_playback)
# on a 640x360 H.264 clip with AAC sound, under a virtual X server.
#  - First frame: the time from a double click on the task to the first
#    frame handed to the video widget. The window comes up as the program's
#    does: its preview warms the media framework up once the window is
#    drawn. "Cold" is the first double click of a freshly started program,
#    once its warm-up is done (the time the warm-up took is printed), one
#    per process, COLD processes; "early" is the first double click of a
#    freshly started program EARLY_MS after its window was made, in the
#    middle of the warm-up, COLD processes; "warm" is RUNS further double
#    clicks in one program, each after Stop. Medians; goal: within 300 ms.
#  - CPU: CPU time (user + system, all threads) per second of steady
#    playback, over WINDOW seconds, of the program and of gst-play-1.0
#    playing the same clip, in alternating order for ROUNDS rounds; goal:
#    ratio at most 1.2. For scale, gst-play-1.0 with its picture thrown
#    away (fakesink, in time) shows what decoding alone costs.
# COLD, EARLY_MS, RUNS, ROUNDS, WINDOW and KORVEL_BUILD_DIR change the
# defaults.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cold=${COLD:-20}
early_ms=${EARLY_MS:-300}
runs=${RUNS:-20}
rounds=${ROUNDS:-5}
window=${WINDOW:-10}
ticks=$(getconf CLK_TCK)

build_targets preview_playback
make_work
clip="$work/clip.mp4"
make_clip "$clip" $((window + 10)) 640x360
driver="$build/bench/preview_playback"

echo "load before: $(load)"
"$driver" --runs 2 "$clip" >/dev/null 2>&1 # warms the caches

# first frame
: >"$work/cold"
: >"$work/early"
: >"$work/warmup"
for _ in $(seq 1 "$cold"); do
    "$driver" --runs 1 "$clip" 2>/dev/null >"$work/cold.log"
    awk '/^run/ { print $5, $11 }' "$work/cold.log" >>"$work/cold"
    awk '/^warmed up/ { print $3 }' "$work/cold.log" >>"$work/warmup"
    "$driver" --click-after "$early_ms" --runs 1 "$clip" 2>/dev/null |
        awk '/^run/ { print $5, $11 }' >>"$work/early"
done
"$driver" --runs $((runs + 1)) "$clip" 2>/dev/null |
    awk '/^run/ && $2 != "1:" { print $5, $11 }' >"$work/warm"
echo "the warm-up was done after the window was made: median $(median <"$work/warmup") ms (max $(sort -g "$work/warmup" | tail -1))"
echo "early: the first double click $early_ms ms after the window was made"
for kind in cold early warm; do
    printf '%s: %d runs, first frame median %s ms (min %s, max %s); double click handled in median %s ms (max %s)\n' \
        "$kind" "$(wc -l <"$work/$kind")" \
        "$(cut -d' ' -f1 "$work/$kind" | median)" \
        "$(cut -d' ' -f1 "$work/$kind" | sort -g | head -1)" \
        "$(cut -d' ' -f1 "$work/$kind" | sort -g | tail -1)" \
        "$(cut -d' ' -f2 "$work/$kind" | median)" \
        "$(cut -d' ' -f2 "$work/$kind" | sort -g | tail -1)"
done
echo "load: $(load)"

# cpu_of PID: the process's user + system time in clock ticks, all threads.
cpu_of() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}
# sample PID: CPU seconds per second over the window, from 2 s after the
# caller saw playback begin.
sample() {
    sleep 2
    local before after
    before=$(cpu_of "$1")
    sleep "$window"
    after=$(cpu_of "$1")
    calc "($after - $before) / $ticks / $window"
}
run_program() {
    local pid line
    coproc program { exec "$driver" --play $((window + 4)) "$clip" 2>/dev/null; }
    pid=$program_PID
    # "playing": the first frame is shown (after the line on the warm-up)
    while read -r line <&"${program[0]}"; do
        [ "$line" = playing ] && break
    done
    sample "$pid"
    # The frames a second the video widget was handed while it played.
    read -r line <&"${program[0]}" || true
    echo "${line##*: }" >>"$work/fps"
    wait "$pid" 2>/dev/null || true
}
# run_gst_play [OPTION]: gst-play-1.0 on the clip, with its default sinks
# unless an option says otherwise.
run_gst_play() {
    local pid
    gst-play-1.0 --no-interactive -q "$@" "$clip" >/dev/null 2>&1 &
    pid=$!
    sleep 1 # its pipeline is up
    sample "$pid"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

: >"$work/rounds"
: >"$work/fps"
for round in $(seq 1 "$rounds"); do
    if [ $((round % 2)) -eq 1 ]; then
        p=$(run_program); g=$(run_gst_play); d=$(run_gst_play --videosink="fakesink sync=true")
    else
        d=$(run_gst_play --videosink="fakesink sync=true"); g=$(run_gst_play); p=$(run_program)
    fi
    printf 'round %d: program %s s/s, gst-play-1.0 %s s/s, ratio %s; decoding alone %s s/s (load %s)\n' \
        "$round" "$p" "$g" "$(calc "$p / $g")" "$d" "$(load)"
    echo "$p $g $d" >>"$work/rounds"
done
echo "load after: $(load)"
echo "frames a second the program's video widget was handed: $(sort -g "$work/fps" | tr '\n' ' ')(the clip has 25)"
awk '{ p += $1; g += $2; d += $3 } END { printf "CPU ratio of means: %.3f (program %.3f s/s, gst-play-1.0 %.3f s/s, decoding alone %.3f s/s)\n", p / g, p / NR, g / NR, d / NR }' "$work/rounds"
echo "CPU ratio of medians: $(calc "$(cut -d' ' -f1 "$work/rounds" | median) / $(cut -d' ' -f2 "$work/rounds" | median)")"
