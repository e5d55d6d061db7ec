#!/usr/bin/env bash
# Start-up: the time until the main window maps, against a bare Qt 6 window
# of the same size (bench/bare_window), in alternating runs on one virtual
# X display. bench/window_map_time starts each and takes two times from
# just before the start: until the window maps, and until the pixel at its
# centre last changed within 1.5 s after the map (drawn and settled).
# Goal: the window maps within 1.3 times the bare window's time (medians).
# The program runs on a copy of the program folder with the installed
# preferences and profiles and an empty task list.
# RUNS (rounds; default 12), WM=1 (under openbox, as a desktop frames and
# places windows; default: none, as xvfb-run gives) and KORVEL_BUILD_DIR
# change the defaults.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
runs=${RUNS:-12}

build_targets korvel-converter bare_window window_map_time
make_work
cp -r "$build/program" "$work/program"
meter="$build/bench/window_map_time"
if [ "${WM:-0}" = 1 ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    manager=$!
    trap 'kill $manager 2>/dev/null; rm -rf "$work"' EXIT
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        sleep 0.05
    done
    echo "window manager: openbox"
fi

run_bare() { "$meter" "$build/bench/bare_window" 2>/dev/null >>"$work/bare"; }
run_program() { "$meter" "$work/program/korvel-converter" 2>/dev/null >>"$work/program.times"; }

echo "load before: $(load)"
# One of each first: the file caches, and the session bus a first Qt program
# may have started.
"$meter" "$build/bench/bare_window" >/dev/null 2>&1
"$meter" "$work/program/korvel-converter" >/dev/null 2>&1
: >"$work/bare"
: >"$work/program.times"
for round in $(seq 1 "$runs"); do
    if [ $((round % 2)) -eq 1 ]; then
        run_bare; run_program
    else
        run_program; run_bare
    fi
done
echo "load after: $(load)"

ms() { awk '{ printf "%.1f", $1 * 1000 }'; }
for kind in bare program.times; do
    printf '%-8s maps: median %s ms (min %s, max %s); drawn: median %s ms (min %s, max %s)\n' \
        "${kind%.times}" \
        "$(cut -d' ' -f1 "$work/$kind" | median | ms)" \
        "$(cut -d' ' -f1 "$work/$kind" | sort -g | head -1 | ms)" \
        "$(cut -d' ' -f1 "$work/$kind" | sort -g | tail -1 | ms)" \
        "$(cut -d' ' -f2 "$work/$kind" | median | ms)" \
        "$(cut -d' ' -f2 "$work/$kind" | sort -g | head -1 | ms)" \
        "$(cut -d' ' -f2 "$work/$kind" | sort -g | tail -1 | ms)"
done
echo "ratio of the medians, maps: $(calc "$(cut -d' ' -f1 "$work/program.times" | median) / $(cut -d' ' -f1 "$work/bare" | median)")" \
    "drawn: $(calc "$(cut -d' ' -f2 "$work/program.times" | median) / $(cut -d' ' -f2 "$work/bare" | median)")"
