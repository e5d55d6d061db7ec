#!/usr/bin/env bash
# Issue 6 (a): ten 5-second clips converted by the program's batch, driven
# headless (bench/headless_batch: ConversionBatch over the real process
# layer), against the same encoder command lines run one after another by sh
# without the program. Each round runs both, in alternating order; prints
# the wall-time ratio batch / command lines (goal: at most 1.05).
# ROUNDS, CLIPS, PROFILE and KORVEL_BUILD_DIR change the defaults.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
rounds=${ROUNDS:-5}
clips=${CLIPS:-10}
profile=${PROFILE:-MP4 - H.264 Video and AAC Audio}

build_targets headless_batch
make_work
mkdir "$work/out"
make_batch_clips "$work/in" "$clips"
batch=("$build/bench/headless_batch" --output "$work/out" --profile "$profile")

echo "load before: $(load)"
# A first run warms the caches and writes the command lines the batch ran.
"${batch[@]}" --commands "$work/commands.sh" "$work"/in/*.mp4 >"$work/first.log" ||
    { cat "$work/first.log"; exit 1; }

# Each prints its wall time and its CPU time (user and system, children
# included) in seconds.
run_batch() {
    "${batch[@]}" "$work"/in/*.mp4 |
        awk '/^batch:/ { wall = $2 } /^batch cpu:/ { cpu = $3 + $8 } END { print wall, cpu }'
}
run_commands() {
    local TIMEFORMAT='%3R %3U %3S'
    { time sh "$work/commands.sh" >/dev/null 2>&1; } 2>"$work/time"
    awk '{ print $1, $2 + $3 }' "$work/time"
}

: >"$work/rounds"
for round in $(seq 1 "$rounds"); do
    if [ $((round % 2)) -eq 1 ]; then
        read -r b bcpu < <(run_batch); read -r c ccpu < <(run_commands)
    else
        read -r c ccpu < <(run_commands); read -r b bcpu < <(run_batch)
    fi
    printf 'round %d: batch %.3f s, command lines %.3f s, ratio %.3f; cpu %.3f s / %.3f s (load %s)\n' \
        "$round" "$b" "$c" "$(calc "$b / $c")" "$bcpu" "$ccpu" "$(load)"
    echo "$b $c $bcpu $ccpu" >>"$work/rounds"
done
echo "load after: $(load)"
awk '{ b += $1; c += $2; bc += $3; cc += $4 } END {
    printf "ratio of means:   %.3f (%.3f s / %.3f s)\n", b / c, b / NR, c / NR
    printf "cpu ratio:        %.3f (%.3f s / %.3f s)\n", bc / cc, bc / NR, cc / NR }' "$work/rounds"
echo "ratio of medians: $(calc "$(cut -d' ' -f1 "$work/rounds" | median) / $(cut -d' ' -f2 "$work/rounds" | median)")"
