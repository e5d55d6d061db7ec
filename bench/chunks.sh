#!/usr/bin/env bash
# shellcheck disable=SC2317 # the functions that timed runs look unreachable to it
# One long file through korvel-batch, whole and in chunks.
# A clip of SECONDS (600 unless given) at 1280x720 and 25 fps, H.264 with a
# keyframe every 2 s and AAC, is converted with the AVI and the MP4 profile:
# (a) whole: --chunk-length 0;
# (b) in chunks, two at once: --chunk-length CHUNK (60) --jobs 2;
# (c) the limit the machine sets: the whole conversion's encoder command line
#     (from --dry-run) run by ffmpeg alone, once, against two copies of it
#     side by side; limit = 2 * t(one) / t(two side by side).
# Goal: (b) faster than (a), its speed-up (a)/(b) as close to the limit as it
# gets. Every round runs the four in alternating order. Then the chunked
# output of the last round is checked against the whole one: the same number
# of video frames, a duration within one frame (0.04 s) of the whole
# output's, a video stream within one frame of the source's, and ffmpeg
# decodes it without an error. A FAIL line makes the script exit 1.
# SECONDS, CHUNK, ROUNDS and KORVEL_BUILD_DIR change the defaults;
# KORVEL_NO_BUILD=1 takes the binaries in the build folder as they are.
set -euo pipefail
# bash counts SECONDS up from its own start, so the length is read from the
# environment the script was started with.
length=$(tr '\0' '\n' <"/proc/$$/environ" | sed -n 's/^SECONDS=//p')
length=${length:-600}
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
rounds=${ROUNDS:-1}
chunk=${CHUNK:-60}
ffprobe=${KORVEL_FFPROBE:-ffprobe}
profiles=("AVI - MPEG-4 Video and MP3 Audio" "MP4 - H.264 Video and AAC Audio")

if ! [[ $length =~ ^[0-9]+$ && $chunk =~ ^[0-9]+$ ]] || [ "$chunk" -eq 0 ] || [ "$length" -le $((2 * chunk)) ]; then
    echo "SECONDS ($length) must be a whole number above twice CHUNK ($chunk): only longer files are converted in chunks" >&2
    exit 2
fi

[ -n "${KORVEL_NO_BUILD:-}" ] || build_targets korvel-batch wmaspi program_data
make_work
tool="$build/program/korvel-batch"
mkdir "$work/in" "$work/plain" "$work/chunked" "$work/side1" "$work/side2"
clip="$work/in/long.mp4"
"$ffmpeg" -nostdin -v error -y -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=$length" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$length" -shortest \
    -c:v libx264 -preset ultrafast -g 50 -sc_threshold 0 -pix_fmt yuv420p -c:a aac "$clip"

batch() { # OUTPUT-FOLDER OPTION...: the clip with $profile
    "$tool" --profile "$profile" --output "$1" --overwrite "${@:2}" "$clip"
}
plain() { batch "$work/plain" --chunk-length 0 --json; }
chunked() {
    rm -rf "$work/chunked"/.korvel-chunks-* # what a failed round may have left
    batch "$work/chunked" --chunk-length "$chunk" --jobs 2 --json
}
one_alone() { sh "$work/one.sh"; }
two_at_once() { xargs -d '\n' -P 2 -I {} sh -c {} <"$work/two.sh"; }

# timed COMMAND...: the command's wall time in seconds; its output is kept in
# $work/last.out, and when it fails the script stops with its error output.
timed() {
    local TIMEFORMAT='%3R' t status=0
    t=$({ time "$@" >"$work/last.out" 2>"$work/last.err"; } 2>&1) || status=$?
    if [ "$status" -ne 0 ]; then
        echo "FAIL: $* ended with status $status:" >&2
        tail -n 20 "$work/last.err" >&2
        return 1
    fi
    echo "$t"
}

failed=0
report() { # yes|no TEXT: a PASS or a FAIL line
    if [ "$1" = yes ]; then
        echo "PASS: $2"
    else
        echo "FAIL: $2"
        failed=1
    fi
}
# within_frame A B: yes when A and B (seconds) are at most one frame apart at
# 25 fps, with room for the rounding of the printed durations; no when they
# are not or one of them is not a number.
within_frame() {
    if awk "BEGIN { d = ($1) - ($2); exit !(d <= 0.0405 && -d <= 0.0405) }" 2>/dev/null; then echo yes; else echo no; fi
}
frames() {
    "$ffprobe" -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1" || true
}
duration() { "$ffprobe" -v error -show_entries format=duration -of csv=p=0 "$1" || true; }
video_duration() {
    "$ffprobe" -v error -select_streams v:0 -show_entries stream=duration -of csv=p=0 "$1" || true
}
decode_errors() { "$ffmpeg" -nostdin -v error -i "$1" -f null - 2>&1 || echo "(ffmpeg ended with status $?)"; }

source_frames=$(frames "$clip")
source_duration=$(duration "$clip")
source_video=$(video_duration "$clip")
echo "clip: $length s, 1280x720, 25 fps, a keyframe every 2 s; chunks of $chunk s"
echo "load before: $(load)"
for profile in "${profiles[@]}"; do
    echo "== $profile"
    batch "$work/plain" --chunk-length 0 --dry-run >"$work/plain.cmd"
    if [ "$(wc -l <"$work/plain.cmd")" -ne 1 ]; then
        echo "FAIL: the whole conversion's dry run printed other than one command line:" >&2
        cat "$work/plain.cmd" >&2
        failed=1
        continue
    fi
    out=$(sed -n "s|.* '\{0,1\}$work/plain/\([^' ]*\)'\{0,1\}\$|\1|p" "$work/plain.cmd")
    if [ -z "$out" ]; then
        echo "FAIL: no output in $work/plain named by: $(cat "$work/plain.cmd")" >&2
        failed=1
        continue
    fi
    # ffmpeg itself, with the options the encoder program gives it (no banner,
    # no terminal input), writing beside the outputs the batch compares.
    for i in 1 2; do
        sed "s|^[^ ]*/wmaspi.dll |'$ffmpeg' -nostdin -hide_banner |; s|$work/plain/|$work/side$i/|" "$work/plain.cmd"
    done >"$work/two.sh"
    head -n 1 "$work/two.sh" >"$work/one.sh"
    if ! batch "$work/chunked" --chunk-length "$chunk" --jobs 2 --dry-run >"$work/chunked.cmd" 2>"$work/chunked.err"; then
        echo "FAIL: the chunked dry run failed:" >&2
        cat "$work/chunked.err" >&2
        failed=1
        continue
    fi
    echo "chunked dry run: $(wc -l <"$work/chunked.cmd") command lines, $(grep -c -e ' --join ' "$work/chunked.cmd" || true) of them joining"
    sed 's/^/  (stderr) /' "$work/chunked.err"
    if ! grep -q -e ' --join ' "$work/chunked.cmd"; then
        echo "FAIL: $profile is not converted in chunks"
        failed=1
        continue
    fi

    : >"$work/times"
    for round in $(seq 1 "$rounds"); do
        if [ $((round % 2)) -eq 1 ]; then
            p=$(timed plain); c=$(timed chunked); cp "$work/last.out" "$work/chunked.json"
            o=$(timed one_alone); t=$(timed two_at_once)
        else
            t=$(timed two_at_once); o=$(timed one_alone)
            c=$(timed chunked); cp "$work/last.out" "$work/chunked.json"; p=$(timed plain)
        fi
        joined=$(sed -n '/"event": *"joined"/p' "$work/chunked.json")
        status=$(sed -n 's/.*"status": *"\([^"]*\)".*/\1/p' <<<"$joined")
        chunks=$(sed -n 's/.*"chunks": *\([0-9]*\).*/\1/p' <<<"$joined")
        printf 'round %d: whole %.3f s, chunked %.3f s (%s chunks, join %s), speed-up %.3f; ffmpeg one %.3f s, two side by side %.3f s, limit %.3f; %.3f of the limit (load %s)\n' \
            "$round" "$p" "$c" "${chunks:-?}" "${status:-missing}" "$(calc "$p / $c")" "$o" "$t" \
            "$(calc "2 * $o / $t")" "$(calc "($p / $c) / (2 * $o / $t)")" "$(load)"
        report "$([ "$status" = Complete ] && echo yes || echo no)" "round $round: the join ended ${status:-without a joined event}"
        if compgen -G "$work/chunked/.korvel-chunks-*" >/dev/null; then
            echo "FAIL: the pieces' folder is left after round $round"
            failed=1
        fi
        echo "$p $c $o $t" >>"$work/times"
    done
    awk '{ p += $1; c += $2; o += $3; t += $4 } END {
        printf "means of %d rounds: whole %.3f s, chunked %.3f s, speed-up %.3f; limit %.3f (%.3f s / %.3f s two side by side); %.3f of the limit\n",
            NR, p / NR, c / NR, p / c, 2 * o / t, o / NR, t / NR, (p / c) / (2 * o / t) }' "$work/times"

    plain_frames=$(frames "$work/plain/$out")
    chunked_frames=$(frames "$work/chunked/$out")
    report "$([ -n "$chunked_frames" ] && [ "$chunked_frames" = "$plain_frames" ] && echo yes || echo no)" \
        "video frames: chunked $chunked_frames, whole $plain_frames (source $source_frames)"
    plain_duration=$(duration "$work/plain/$out")
    chunked_duration=$(duration "$work/chunked/$out")
    report "$(within_frame "$chunked_duration" "$plain_duration")" \
        "duration: chunked $chunked_duration s, whole $plain_duration s (source $source_duration s)"
    chunked_video=$(video_duration "$work/chunked/$out")
    report "$(within_frame "$chunked_video" "$source_video")" \
        "video stream: chunked $chunked_video s, source $source_video s"
    errors=$(decode_errors "$work/chunked/$out")
    report "$([ -z "$errors" ] && echo yes || echo no)" \
        "the chunked output decodes without an error${errors:+: $(head -n 3 <<<"$errors" | tr '\n' ' ')}"
done
echo "load after: $(load)"
exit "$failed"
