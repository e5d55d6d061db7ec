# Shared by the benchmark scripts: sourced, not run.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KORVEL_BUILD_DIR:-$root/build}
ffmpeg=${KORVEL_FFMPEG:-ffmpeg}

# Configures the build folder when it is new, then builds the given targets;
# under flock when KORVEL_BUILD_LOCK names a lock file that others building
# in the same folder take too.
build_targets() {
    [ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DKORVEL_WERROR=ON >/dev/null
    ${KORVEL_BUILD_LOCK:+flock "$KORVEL_BUILD_LOCK"} nice cmake --build "$build" -j2 --target "$@" >/dev/null
}

# make_clip PATH SECONDS WIDTHxHEIGHT: a test picture with a sine tone; the
# container and codecs follow the extension.
make_clip() {
    "$ffmpeg" -nostdin -v error -y -f lavfi -i "testsrc=size=$3:rate=25:duration=$2" \
        -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$2" -shortest "$1"
}

# make_batch_clips DIR COUNT: the batch benchmarks' clips, "clip NN.mp4",
# five seconds of 640x360 H.264 and AAC each.
make_batch_clips() {
    mkdir -p "$1"
    for i in $(seq -w 1 "$2"); do
        make_clip "$1/clip $i.mp4" 5 640x360
    done
}

# A scratch folder in $work, removed when the script ends.
make_work() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
}

# wall COMMAND...: the command's wall time in seconds; its output and exit
# status are dropped (ffmpeg -i without an output file ends with status 1).
wall() {
    local TIMEFORMAT='%3R'
    { time "$@" >/dev/null 2>&1 || true; } 2>&1
}

# The load average, so each report says how busy the machine was.
load() {
    cut -d' ' -f1-3 /proc/loadavg
}

# calc EXPRESSION: awk's arithmetic, printed with %.3f.
calc() {
    awk "BEGIN { printf \"%.3f\", $1 }"
}

# median of the numbers on standard input
median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
