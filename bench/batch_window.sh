#!/usr/bin/env bash
# The longest time the main window goes without handling events while its
# batch converts ten 5-second clips. bench/batch_window runs the real
# TMainForm (offscreen) with the real encoder: the clips added in one add
# action, the batch started with tbtnStartClick and run on the event loop
# until it ends, a 2 ms precise timer recording every gap between handled
# events (goal: at most 150 ms).
# ROUNDS, CLIPS, PROFILE and KORVEL_BUILD_DIR change the defaults.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
rounds=${ROUNDS:-3}
clips=${CLIPS:-10}
profile=${PROFILE:-MP4 - H.264 Video and AAC Audio}

build_targets batch_window
make_work
mkdir "$work/out"
make_batch_clips "$work/in" "$clips"

echo "load before: $(load)"
: >"$work/longest"
for round in $(seq 1 "$rounds"); do
    echo "round $round (load $(load)):"
    QT_QPA_PLATFORM=offscreen "$build/bench/batch_window" --output "$work/out" \
        --profile "$profile" "$work"/in/*.mp4 2>/dev/null | tee "$work/round.log" | sed 's/^/  /'
    awk '/^longest gap/ { print $(NF - 1) }' "$work/round.log" >>"$work/longest"
done
echo "load after: $(load)"
echo "longest gap over all rounds: $(sort -n "$work/longest" | tail -1) ms (goal: at most 150 ms)"
