#!/usr/bin/env bash
# Cost against the size of the input, in tenfold steps (goal: each step at
# most twelve times the time of the step before):
# (a) profiles of 1,000 / 10,000 / 100,000 parameters read through
#     `korvel-batch --show-profile`;
# (b) .tmp lists of 1,000 / 10,000 / 100,000 lines (one file each) through
#     `korvel-batch --dry-run`;
# (c) 100 and 1,000 clips added to the main window's list (bench/add_folder,
#     offscreen, the encoder program probing each file through a stand-in
#     for ffmpeg, see below), with the CPU time of the window's own process
#     (the probes run in others).
# (a) and (b) run under hyperfine. RUNS, SIZES, WINDOW_SIZES and
# KORVEL_BUILD_DIR change the defaults.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
runs=${RUNS:-5}
read -r -a sizes <<<"${SIZES:-1000 10000 100000}"
read -r -a window_sizes <<<"${WINDOW_SIZES:-100 1000}"

command -v hyperfine >/dev/null || { echo "hyperfine is needed: apt-get install hyperfine" >&2; exit 1; }
build_targets korvel-batch wmaspi program_data add_folder
make_work
# A program folder of its own: the profiles below go into its Profiles/.
cp -r "$build/program" "$work/program"
tool="$work/program/korvel-batch"

# make_profile PATH COUNT: COUNT parameters, the three kinds and the three
# editors in turn, every key the reader looks for present.
make_profile() {
    awk -v n="$2" 'BEGIN {
        printf "[Main]\r\nType=mp4\r\nPara=%d\r\n", n
        for (i = 0; i < n; i++) printf "%d=Parameter %d\r\n", i, i
        for (i = 0; i < n; i++) {
            printf "\r\n[Parameter %d]\r\nSort=%d\r\nReadOnly=%d\r\ncmd=-p%d\r\n", i, i % 3 + 1, i % 2, i
            if (i % 3 == 0)
                printf "List=1\r\nCaption=Low,Middle,High,\r\nValue=1,2,3,\r\nIndex=1\r\n"
            else
                printf "List=0\r\nCaption=%d\r\nValue=%d\r\nIndex=0\r\n", i, i
        }
    }' >"$1"
}

# ratios FILE: each mean against the one before, from hyperfine's JSON.
ratios() {
    python3 - "$1" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
previous = None
for r in results:
    cpu = r["user"] + r["system"]
    line = "  %-20s mean %8.4f s  median %8.4f s  CPU %8.4f s" % (
        r["command"], r["mean"], r["median"], cpu)
    if previous:
        line += "  x%.2f (CPU x%.2f) the step before" % (r["mean"] / previous[0], cpu / previous[1])
    print(line)
    previous = (r["mean"], cpu)
PY
}

echo "load before: $(load)"

echo "(a) profiles through korvel-batch --show-profile"
commands=()
for n in "${sizes[@]}"; do
    make_profile "$work/program/Profiles/Scale $n.apf" "$n"
    commands+=("'$tool' --show-profile 'Scale $n'")
done
hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/profiles.json" \
    --command-name "profile of ${sizes[0]}" "${commands[0]}" \
    --command-name "profile of ${sizes[1]}" "${commands[1]}" \
    --command-name "profile of ${sizes[2]}" "${commands[2]}" >/dev/null
ratios "$work/profiles.json"
echo "  (load $(load))"

echo "(b) .tmp lists through korvel-batch --dry-run"
mkdir "$work/files" "$work/out"
# Empty files do: a dry run without trimming reads no file's content.
(cd "$work/files" && seq -f 'clip %06g.mp4' 1 "${sizes[2]}" | xargs -d '\n' touch)
commands=()
for n in "${sizes[@]}"; do
    seq -f "$work/files/clip %06g.mp4" 1 "$n" >"$work/list $n.tmp"
    commands+=("'$tool' --profile 'MP4 - H.264 Video and AAC Audio' --output '$work/out' --dry-run '$work/list $n.tmp'")
done
hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/lists.json" \
    --command-name "list of ${sizes[0]}" "${commands[0]}" \
    --command-name "list of ${sizes[1]}" "${commands[1]}" \
    --command-name "list of ${sizes[2]}" "${commands[2]}" >/dev/null
ratios "$work/lists.json"
# Every line became one command line.
lines=$(eval "${commands[2]}" | wc -l)
[ "$lines" -eq "${sizes[2]}" ] || echo "  the list of ${sizes[2]} gave $lines command lines" >&2
echo "  (load $(load))"

echo "(c) clips added to the window's list"
make_clip "$work/clip.mp4" 1 160x120
# The encoder program probes each file through ffmpeg, whose start-up alone
# takes 50 to 500 ms on a busy machine and grows with nothing but the number
# of files. A stand-in prints what ffmpeg printed for the clip, so that the
# window's own cost is not lost in the noise; REAL_FFMPEG=1 runs ffmpeg.
if [ "${REAL_FFMPEG:-0}" != 1 ]; then
    "$ffmpeg" -nostdin -hide_banner -i "$work/clip.mp4" 2>&1 | grep -v '^Input #0' >"$work/probe.txt" || true
    cat >"$work/ffmpeg" <<SCRIPT
#!/bin/sh
for last; do :; done
printf "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '%s':\\n" "\$last" >&2
cat '$work/probe.txt' >&2
exit 1
SCRIPT
    chmod +x "$work/ffmpeg"
    export KORVEL_FFMPEG="$work/ffmpeg"
fi
previous=
for n in "${window_sizes[@]}"; do
    mkdir "$work/folder $n"
    # Links to one clip: the same probe for every file.
    for i in $(seq -f '%06g' 1 "$n"); do ln "$work/clip.mp4" "$work/folder $n/clip $i.mp4"; done
    QT_QPA_PLATFORM=offscreen "$build/bench/add_folder" "$work/folder $n" 2>/dev/null >"$work/window.log"
    grep -q "^add folder: .* for $n files" "$work/window.log" || { cat "$work/window.log" >&2; exit 1; }
    seconds=$(awk '/^add folder:/ { print $3 }' "$work/window.log")
    own=$(awk '/own CPU time:/ { print $(NF - 1) }' "$work/window.log")
    line=$(printf "  %5d clips: %8.3f s, the window's own CPU time %7.3f s" "$n" "$seconds" "$own")
    [ -n "$previous" ] && line+=$(printf '  x%.2f the step before' "$(calc "$seconds / $previous")")
    echo "$line (load $(load))"
    previous=$seconds
done
echo "load after: $(load)"
