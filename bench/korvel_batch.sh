#!/usr/bin/env bash
# The conversion batch through korvel-batch.
# (a) Ten 5-second clips converted by korvel-batch against the same encoder
#     command lines (korvel-batch --dry-run) run one after another by sh
#     without the program; rounds alternate the order. Prints the ratio of
#     the batch's wall time (korvel-batch's "seconds", probes excluded) and of
#     the whole run (probes included) to the command lines' (goal for the
#     batch: at most 1.03).
# (b) The same clips with the AVI profile: one sequential korvel-batch
#     against `parallel -j2 korvel-batch --shard {}/2`; prints the speed-up.
# ROUNDS, CLIPS, PROFILE and KORVEL_BUILD_DIR change the defaults.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
rounds=${ROUNDS:-5}
clips=${CLIPS:-10}
profile=${PROFILE:-MP4 - H.264 Video and AAC Audio}
avi="AVI - MPEG-4 Video and MP3 Audio"

build_targets korvel-batch wmaspi program_data
command -v parallel >/dev/null || { echo "GNU parallel is needed: apt-get install parallel" >&2; exit 1; }
make_work
mkdir "$work/out"
make_batch_clips "$work/in" "$clips"
tool="$build/program/korvel-batch"

echo "load before: $(load)"
"$tool" --profile "$profile" --output "$work/out" --overwrite --dry-run "$work/in" >"$work/commands.sh"
# A first run warms the caches.
"$tool" --profile "$profile" --output "$work/out" --overwrite "$work/in" >/dev/null

# Prints the batch's wall time and the whole run's, in seconds.
run_tool() {
    local start end batch
    start=$(date +%s.%N)
    batch=$("$tool" --profile "$profile" --output "$work/out" --overwrite --json "$work/in" |
        sed -n 's/.*"event":"batch-ended".*"seconds":\([0-9.]*\).*/\1/p; s/.*"seconds":\([0-9.]*\).*"event":"batch-ended".*/\1/p' | head -1)
    end=$(date +%s.%N)
    echo "$batch $(calc "$end - $start")"
}
run_commands() {
    local TIMEFORMAT='%3R'
    { time sh "$work/commands.sh" >/dev/null 2>&1; } 2>&1
}

echo "(a) $clips clips, $profile"
: >"$work/rounds"
for round in $(seq 1 "$rounds"); do
    if [ $((round % 2)) -eq 1 ]; then
        read -r b w < <(run_tool); c=$(run_commands)
    else
        c=$(run_commands); read -r b w < <(run_tool)
    fi
    printf 'round %d: batch %.3f s (whole run %.3f s), command lines %.3f s, ratio %.3f (whole %.3f) (load %s)\n' \
        "$round" "$b" "$w" "$c" "$(calc "$b / $c")" "$(calc "$w / $c")" "$(load)"
    echo "$b $w $c" >>"$work/rounds"
done
awk '{ b += $1; w += $2; c += $3 } END {
    printf "ratio of means:   %.3f batch, %.3f whole run (%.3f s, %.3f s / %.3f s)\n", b / c, w / c, b / NR, w / NR, c / NR }' "$work/rounds"
echo "ratio of medians: $(calc "$(cut -d' ' -f1 "$work/rounds" | median) / $(cut -d' ' -f3 "$work/rounds" | median)") batch"

echo "(b) $clips clips, $avi: sequential against parallel -j2 --shard {}/2"
: >"$work/speed"
for round in $(seq 1 "$rounds"); do
    TIMEFORMAT='%3R'
    s=$({ time "$tool" --profile "$avi" --output "$work/out" --overwrite "$work/in" >/dev/null; } 2>&1)
    p=$({ time parallel --will-cite -j2 "$tool" --profile "'$avi'" --output "$work/out" --overwrite \
        --shard {}/2 "$work/in" ::: 1 2 >/dev/null; } 2>&1)
    printf 'round %d: sequential %.3f s, parallel %.3f s, speed-up %.3f (load %s)\n' \
        "$round" "$s" "$p" "$(calc "$s / $p")" "$(load)"
    echo "$s $p" >>"$work/speed"
done
awk '{ s += $1; p += $2 } END { printf "speed-up of means: %.3f (%.3f s / %.3f s)\n", s / p, s / NR, p / NR }' "$work/speed"
echo "load after: $(load)"
