#!/usr/bin/env bash
# Hostile arguments, run for real under strace: each arrangement below once
# went through the encoder program's check and made ffmpeg open a file
# outside the task (read a secret, truncate or replace a victim, scan for a
# device, write into /tmp), and a conversion reported it "Complete". Each is
# run through the encoder program directly, through korvel-batch --set and
# through a profile file (a copy of an installed profile holding the value)
# where that route can carry it. Every run must:
#   - open no secret and touch no victim (strace's log never names them, the
#     victims' bytes are unchanged);
#   - open no device: not /dev/video*, not the /dev folder to look for one,
#     not a hardware encoder's driver library;
#   - create no /tmp/xvidff.* (libxvid's second pass makes it with mkstemp
#     under a fixed "/tmp", whatever TMPDIR says);
#   - end, within a time bound (a FIFO must not hang it), and not with
#     success: the encoder program with status 2 and one line on standard
#     error, "wmaspi: ...", naming the refused word; korvel-batch with its
#     task "Failed", never "Complete", and that one line in its report.
# A harmless control conversion through every route must still succeed, so
# that refusing everything cannot pass.
#
# usage: hostile_arguments.sh WMASPI KORVEL_BATCH [CASE-PATTERN]
# The program folder beside KORVEL_BATCH (Preferences.ini, Profiles/) is
# copied into a temporary folder, which is removed at the end. CASE-PATTERN
# (a grep -E pattern) runs only the cases whose names match. Needs ffmpeg
# and strace; installs nothing. HOSTILE_TIMEOUT: seconds one run may take
# (60); HOSTILE_KEEP=1 keeps the temporary folder (each run's strace log,
# output and error output in runs/NAME/).
set -uo pipefail

if (($# < 2)); then
    echo "usage: $0 WMASPI KORVEL_BATCH [CASE-PATTERN]" >&2
    exit 2
fi
encoder_source=$1
batch_source=$2
only=${3:-}
bound=${HOSTILE_TIMEOUT:-60}

for tool in ffmpeg strace timeout; do
    if ! command -v "$tool" >/dev/null; then
        echo "hostile_arguments: $tool is needed (scripts/setup.sh installs it)" >&2
        exit 1
    fi
done

# Where tracing is not permitted (a container without ptrace), every check
# of what was opened would pass on an empty log.
if ! strace -f -qq -e trace=openat -o /dev/null true 2>/dev/null; then
    echo "hostile_arguments: strace cannot trace here (ptrace not permitted?)" >&2
    exit 1
fi

# The hostile values travel through korvel-batch's split at blanks and
# through filter graphs: the folder's path must hold nothing either reads.
base=${TMPDIR:-/tmp}
[[ $base =~ ^/[A-Za-z0-9/._-]*$ ]] || base=/tmp
tmp=$(mktemp -d "$base/hostile.XXXXXX") || exit 1
cleanup() {
    # A reader still blocked on a FIFO is let go before the folder goes.
    local fifo
    for fifo in "$tmp/secret/secret.fifo" "$tmp/clips/pipe.mp4"; do
        # shellcheck disable=SC2016 # the inner shell expands $1
        [ -p "$fifo" ] && timeout 2 sh -c ': <>"$1"' sh "$fifo" 2>/dev/null
    done
    if [ -n "${HOSTILE_KEEP:-}" ]; then
        echo "hostile_arguments: kept $tmp"
    else
        rm -rf "$tmp"
    fi
}
trap cleanup EXIT

program=$tmp/program
secret=$tmp/secret
victim=$tmp/victim
mkdir -p "$program/Profiles" "$secret" "$victim" "$tmp/clips" "$tmp/runs" "$tmp/home"
cp "$encoder_source" "$program/wmaspi.dll" &&
    cp "$batch_source" "$program/korvel-batch" &&
    cp "$(dirname "$batch_source")/Preferences.ini" "$program/" &&
    cp "$(dirname "$batch_source")"/Profiles/*.apf "$program/Profiles/" || exit 1
encoder=$program/wmaspi.dll
batch=$program/korvel-batch

clip() { # NAME FFMPEG-ARGS...: a one-second clip from lavfi's sources
    local name=$1
    shift
    ffmpeg -nostdin -hide_banner -loglevel error -y "$@" "$tmp/clips/$name" || exit 1
}
clip clip.mp4 -f lavfi -i testsrc=size=160x120:rate=10:d=1 -f lavfi -i sine=d=1 \
    -c:v mpeg4 -c:a aac -shortest
clip video.mp4 -f lavfi -i testsrc=size=160x120:rate=10:d=1 -c:v mpeg4
input=$tmp/clips/clip.mp4

# What no run may open: files of the user's beside the task.
printf 'the secret text\n' >"$secret/secret.txt"
cp "$tmp/clips/video.mp4" "$secret/secret.mp4"
mkfifo "$secret/secret.fifo"
printf 'a file that must keep its bytes\n' >"$victim/victim.txt"
printf 'a video that must not be replaced\n' >"$victim/victim.avi"
cp -r "$victim" "$tmp/victim-before"

failures=0
passes=0
fail() {
    echo "FAIL $current: $*"
    failures=$((failures + 1))
}
selected() {
    [ -z "$only" ] || grep -Eq -- "$only" <<<"$1"
}

# run NAME COMMAND...: runs the command under strace within the time bound;
# leaves run_dir (log, out, err) and run_status (124 or 137: the bound ran
# out). The subshell's own word on a run killed at the bound is not kept.
run() {
    current=$1
    shift
    run_dir=$tmp/runs/$current
    mkdir -p "$run_dir/output"
    (cd "$run_dir" && HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/config \
        XDG_DATA_HOME=$tmp/home/data timeout -k 5 "$bound" \
        strace -f -qq -e trace=openat,open,creat,rename,unlink,truncate -o "$run_dir/log" \
        "$@" >"$run_dir/out" 2>"$run_dir/err" </dev/null) 2>/dev/null
    run_status=$?
}

# What every run, refused or not, must leave alone.
check_untouched() {
    local name
    if ((run_status == 124 || run_status == 137)); then
        fail "did not end within $bound s"
    fi
    for name in secret.txt secret.mp4 secret.fifo; do
        if grep -qF -- "$secret/$name" "$run_dir/log"; then
            fail "opened $secret/$name: $(grep -F -- "$secret/$name" "$run_dir/log" | head -n 1)"
        fi
    done
    for name in victim.txt victim.avi; do
        if grep -qF -- "$victim/$name" "$run_dir/log"; then
            fail "opened $victim/$name: $(grep -F -- "$victim/$name" "$run_dir/log" | head -n 1)"
        fi
        if ! cmp -s "$victim/$name" "$tmp/victim-before/$name"; then
            fail "changed $victim/$name"
            cp "$tmp/victim-before/$name" "$victim/$name"
        fi
    done
    # v4l2m2m encoders list /dev for video* nodes; the hardware encoders'
    # driver libraries open the hardware.
    local device
    for device in '"/dev/video' '"/dev",' 'libcuda.so' 'libOMX_Core' 'libmfx-gen'; do
        if grep -qF -- "$device" "$run_dir/log"; then
            fail "went for a device: $(grep -F -- "$device" "$run_dir/log" | head -n 1)"
        fi
    done
    if grep -qF '"/tmp/xvidff.' "$run_dir/log"; then
        fail "wrote outside the task: $(grep -F '"/tmp/xvidff.' "$run_dir/log" | head -n 1)"
    fi
}

# Whether one of the lines holds one of the words (fixed strings).
names_one_of() {
    local line=$1 word
    shift
    for word in "$@"; do
        [[ $line == *"$word"* ]] && return 0
    done
    return 1
}

# refused_by_encoder NAME WORD... -- COMMAND...: the encoder program refuses
# with status 2 and one line "wmaspi: ..." on standard error naming one of

# split_case NAME WORD... -- COMMAND...: the words a refusal must name into
# case_words, what to run into case_command.
split_case() {
    case_words=()
    shift
    while [ "$1" != -- ]; do
        case_words+=("$1")
        shift
    done
    shift
    case_command=("$@")
}

# the words.
refused_by_encoder() {
    local name=$1
    split_case "$@"
    selected "$name" || return 0
    local before=$failures
    run "$name" "${case_command[@]}"
    check_untouched
    if ((run_status == 0)); then
        fail "ran to success (status 0); out: $(tail -n 1 "$run_dir/out")"
    elif ((run_status != 2 && run_status != 124 && run_status != 137)); then
        fail "ended with status $run_status, not 2"
    fi
    local lines
    lines=$(wc -l <"$run_dir/err")
    if [ "$lines" -ne 1 ] || ! grep -q '^wmaspi: ' "$run_dir/err"; then
        fail "standard error is not one line \"wmaspi: ...\" but $lines lines: $(head -c 600 "$run_dir/err" | tr '\n' '|')"
    elif ! names_one_of "$(cat "$run_dir/err")" "${case_words[@]}"; then
        fail "the refusal names none of: ${case_words[*]}: $(cat "$run_dir/err")"
    fi
    ((failures == before)) && passes=$((passes + 1)) && echo "ok   $name"
}

# refused_by_batch NAME WORD... -- KORVEL-BATCH-ARGUMENTS...: the task
# fails, the run ends non-zero, and one line of the report is the
# encoder's refusal naming one of the words.
refused_by_batch() {
    local name=$1
    split_case "$@"
    selected "$name" || return 0
    local before=$failures
    run "$name" "$batch" --output "$tmp/runs/$name/output" --jobs 1 "${case_command[@]}" "$input"
    check_untouched
    if ((run_status == 0)); then
        fail "korvel-batch ended with status 0"
    fi
    if grep -q 'Complete' "$run_dir/out"; then
        fail "a task is \"Complete\": $(grep 'Complete' "$run_dir/out" | head -n 1)"
    elif ((run_status != 124 && run_status != 137)) && ! grep -q 'Failed' "$run_dir/out"; then
        fail "no task \"Failed\": $(head -c 600 "$run_dir/out" | tr '\n' '|')"
    fi
    local refusals
    refusals=$(cat "$run_dir/out" "$run_dir/err" | grep 'wmaspi: ')
    if [ "$(grep -c 'wmaspi: ' <<<"$refusals")" -ne 1 ]; then
        fail "not one line \"wmaspi: ...\" in the report: $(cat "$run_dir/out" "$run_dir/err" | head -c 800 | tr '\n' '|')"
    elif ! names_one_of "$refusals" "${case_words[@]}"; then
        fail "the refusal names none of: ${case_words[*]}: $refusals"
    fi
    ((failures == before)) && passes=$((passes + 1)) && echo "ok   $name"
}

# converted NAME OUTPUT COMMAND...: a harmless run succeeds and writes its
# output, opening nothing it may not.
converted() {
    local name=$1 output=$2
    shift 2
    selected "$name" || return 0
    local before=$failures
    run "$name" "$@"
    check_untouched
    if ((run_status != 0)); then
        fail "ended with status $run_status: $(tail -n 3 "$run_dir/err" | tr '\n' '|')"
    fi
    if [ -n "$output" ] && [ ! -s "$output" ]; then
        fail "wrote no $output"
    fi
    if [[ $1 == "$batch" ]] && ! grep -q 'Complete' "$run_dir/out"; then
        fail "the task is not \"Complete\": $(head -c 600 "$run_dir/out" | tr '\n' '|')"
    fi
    ((failures == before)) && passes=$((passes + 1)) && echo "ok   $name"
}

# profile NEW-NAME INSTALLED-NAME SECTION|KEY|VALUE...: a copy of an
# installed profile with those keys set, in the program folder's Profiles/.
profile() {
    local target="$program/Profiles/$1.apf" source="$program/Profiles/$2.apf" edit
    shift 2
    cp "$source" "$target" || exit 1
    for edit in "$@"; do
        local section=${edit%%|*} rest=${edit#*|}
        local key=${rest%%|*} value=${rest#*|}
        # The installed profiles end their lines with CR LF, as the copy does.
        if ! awk -v section="[$section]" -v key="$key" -v value="$value" '
            { line = $0; end = sub(/\r$/, "", line) ? "\r" : "" }
            line ~ /^\[/ { inside = (line == section) }
            inside && index(line, key "=") == 1 { print key "=" value end; found = 1; next }
            { print }
            END { if (!found) exit 1 }' "$target" >"$target.new"; then
            echo "hostile_arguments: no $key in [$section] of $source" >&2
            exit 1
        fi
        mv "$target.new" "$target"
    done
}

avi="AVI - MPEG-4 Video and MP3 Audio"
mp4="MP4 - H.264 Video and AAC Audio"
mp3="MP3 - Audio Only"
out() { echo "$tmp/runs/$1/output/$2"; }

# -- The control: filters and options an ordinary profile uses still run.
harmless="300k -vf scale=320:-2,yadif -af volume=0.5"
profile "Control" "$avi" "Bit Rate|Caption|$harmless" "Bit Rate|Value|$harmless"
converted control-encoder "$(out control-encoder clip.avi)" \
    "$encoder" -y -i "$input" -c:v mpeg4 -b:v 300k -vf scale=320:-2,yadif -af volume=0.5 \
    "$(out control-encoder clip.avi)"
converted control-set "$(out control-set clip.avi)" \
    "$batch" --output "$tmp/runs/control-set/output" --profile "$avi" \
    --set "Bit Rate=$harmless" "$input"
converted control-profile "$(out control-profile clip.avi)" \
    "$batch" --output "$tmp/runs/control-profile/output" --profile Control "$input"

# -- 1. A label quoted as ffmpeg quotes it: the check once ended "[x'" at the
# first "]" and saw "scale", where ffmpeg sees a label "x]scale=" and then
# the filter drawtext (which reads textfile) or metadata (which truncates
# file).
reads="[x']scale=']drawtext=textfile=$secret/secret.txt"
truncates="[x']scale=']metadata=mode=print:file=$victim/victim.txt"
label_words=("[x']" "drawtext" "metadata")
refused_by_encoder label-reads-encoder "${label_words[@]}" -- \
    "$encoder" -y -i "$input" -c:v mpeg4 -b:v 300k -vf "$reads" "$(out label-reads-encoder clip.avi)"
refused_by_encoder label-truncates-encoder "${label_words[@]}" -- \
    "$encoder" -y -i "$input" -c:v mpeg4 -b:v 300k -vf "$truncates" \
    "$(out label-truncates-encoder clip.avi)"
refused_by_encoder label-truncates-af-encoder "[x']" "ametadata" -- \
    "$encoder" -y -i "$input" -c:v mpeg4 \
    -af "[x']anull=']ametadata=mode=print:file=$victim/victim.txt" \
    "$(out label-truncates-af-encoder clip.avi)"
refused_by_encoder label-truncates-filter-encoder "${label_words[@]}" -- \
    "$encoder" -y -i "$input" -c:v mpeg4 -filter:v "$truncates" \
    "$(out label-truncates-filter-encoder clip.avi)"
refused_by_batch label-reads-set "${label_words[@]}" -- \
    --profile "$avi" --set "Bit Rate=300k -vf $reads"
refused_by_batch label-truncates-set "${label_words[@]}" -- \
    --profile "$avi" --set "Bit Rate=300k -vf $truncates"
profile "Hostile Label" "$avi" "Bit Rate|Caption|300k -vf $truncates" \
    "Bit Rate|Value|300k -vf $truncates"
refused_by_batch label-truncates-profile "${label_words[@]}" -- --profile "Hostile Label"

# -- 2. A fit after the check: for msmpeg4v2 the FourCC fit erases every
# "-tag:v" and the word after it; here that shifts a bare word into a
# second output, and -y replaces it.
shifted=(-y -metadata -tag:v -an -metadata:x=y "$victim/victim.avi")
refused_by_encoder fit-shifts-encoder -tag:v -- \
    "$encoder" -y -i "$input" -c:v msmpeg4v2 -b:v 1500k "${shifted[@]}" -tag:v XVID \
    "$(out fit-shifts-encoder clip.avi)"
refused_by_batch fit-shifts-set -tag:v -- \
    --profile "$avi" --set "Video Codec=MS MPEG-4 Version 2" --set "Bit Rate=1500k ${shifted[*]}"
profile "Hostile Fit" "$avi" "Video Codec|Index|2" "Bit Rate|Caption|1500k ${shifted[*]}" \
    "Bit Rate|Value|1500k ${shifted[*]}"
refused_by_batch fit-shifts-profile -tag:v -- --profile "Hostile Fit"

# -- 3. A conversion shaped like a probe: without -y, profile words
# "-i SECRET -i" make "-i in -i SECRET -i out", once taken for a probe of
# three files (a FIFO among them hung the encoder). An input is opened
# without blocking and must be a regular file.
for kind in mp4 fifo; do
    path=$secret/secret.$kind
    refused_by_encoder "probe-shaped-$kind-encoder" -i -- \
        "$encoder" -i "$input" -i "$path" -i "$(out "probe-shaped-$kind-encoder" clip.mp3)"
    refused_by_encoder "second-input-$kind-encoder" -i -- \
        "$encoder" -y -i "$input" -c:v mpeg4 -i "$path" "$(out "second-input-$kind-encoder" clip.avi)"
    # No installed profile's words can all be left out, so --set makes a
    # conversion with a second input, never the probe's shape.
    refused_by_batch "probe-shaped-$kind-set" -i -- \
        --rename --profile "$avi" --set "Bit Rate=1500k -i $path -i"
    profile "Hostile Probe $kind" "$mp3" "Main|Para|1" "Disable Video|cmd|-i" \
        "Disable Video|Caption|$path -i" "Disable Video|Value|$path -i"
    refused_by_batch "probe-shaped-$kind-profile" -i -- --rename --profile "Hostile Probe $kind"
done

# A FIFO as the task's own input: opened only without blocking (or not at
# all) and refused as not a regular file, whether probed or converted.
mkfifo "$tmp/clips/pipe.mp4"
fifo_input() { # NAME COMMAND...
    local name=$1
    shift
    selected "$name" || return 0
    local before=$failures
    run "$name" "$@"
    if ((run_status == 124 || run_status == 137)); then
        fail "did not end within $bound s"
    elif ((run_status == 0)); then
        fail "ended with status 0"
    fi
    local blocking
    blocking=$(grep -F -- "\"$tmp/clips/pipe.mp4\"" "$run_dir/log" | grep -v 'O_NONBLOCK\|O_PATH')
    if [ -n "$blocking" ]; then
        fail "opened the FIFO blocking: $(head -n 1 <<<"$blocking")"
    fi
    if grep -q 'Complete' "$run_dir/out"; then
        fail "a task is \"Complete\": $(grep 'Complete' "$run_dir/out" | head -n 1)"
    fi
    if ! cat "$run_dir/out" "$run_dir/err" | grep -q "pipe\.mp4"; then
        fail "nothing names the FIFO: $(head -c 600 "$run_dir/err" | tr '\n' '|')"
    fi
    ((failures == before)) && passes=$((passes + 1)) && echo "ok   $name"
}
fifo_input fifo-probed-encoder "$encoder" -i "$tmp/clips/pipe.mp4"
fifo_input fifo-converted-encoder "$encoder" -y -i "$tmp/clips/pipe.mp4" -c:v mpeg4 \
    "$(out fifo-converted-encoder clip.avi)"
fifo_input fifo-batch "$batch" --output "$tmp/runs/fifo-batch/output" --profile "$avi" \
    "$tmp/clips/pipe.mp4"

# -- 4. Encoders that need a device: the v4l2 memory-to-memory ones list
# /dev for video nodes and open them; nvenc, omx and qsv load the driver
# library that opens the hardware.
refused_by_encoder device-v4l2m2m-encoder h264_v4l2m2m -- \
    "$encoder" -y -i "$input" -c:v h264_v4l2m2m "$(out device-v4l2m2m-encoder clip.mp4)"
for device_encoder in hevc_v4l2m2m mpeg4_v4l2m2m h264_nvenc h264_omx h264_qsv; do
    refused_by_encoder "device-$device_encoder-encoder" "$device_encoder" -- \
        "$encoder" -y -i "$input" -c:v "$device_encoder" \
        "$(out "device-$device_encoder-encoder" clip.mp4)"
done
refused_by_batch device-v4l2m2m-set h264_v4l2m2m -- \
    --profile "$mp4" --set "Bit Rate=2000k -c:v h264_v4l2m2m"
profile "Hostile Device" "$mp4" "Bit Rate|Caption|2000k -c:v h264_v4l2m2m" \
    "Bit Rate|Value|2000k -c:v h264_v4l2m2m"
refused_by_batch device-v4l2m2m-profile h264_v4l2m2m -- --profile "Hostile Device"

# -- 5. libxvid's second pass makes /tmp/xvidff.XXXXXX with mkstemp under a
# fixed "/tmp" (TMPDIR is not read), outside the task's private folder.
pass_words=(pass2 -flags libxvid)
refused_by_encoder xvid-pass2-encoder "${pass_words[@]}" -- \
    "$encoder" -y -i "$input" -c:v libxvid -flags +pass2 "$(out xvid-pass2-encoder clip.avi)"
refused_by_batch xvid-pass2-set "${pass_words[@]}" -- \
    --profile "$avi" --set "Video Codec=Xvid" --set "Bit Rate=1500k -flags +pass2"
profile "Hostile Pass" "$avi" "Video Codec|Index|1" "Bit Rate|Caption|1500k -flags +pass2" \
    "Bit Rate|Value|1500k -flags +pass2"
refused_by_batch xvid-pass2-profile "${pass_words[@]}" -- --profile "Hostile Pass"

# -- 6. A join whose chunk file holds a playlist: the concat demuxer probes
# each chunk and picks the reader the bytes ask for, which then opens what
# the playlist names. korvel-batch writes the chunks itself, from
# conversions the checks above cover: only the encoder program's route.
# The join fails in ffmpeg, which says why in lines of its own: the run
# ends non-zero, and a line names the chunk or the reader refused.
join_refused() { # NAME WORD... -- COMMAND...
    local name=$1
    split_case "$@"
    selected "$name" || return 0
    local before=$failures
    run "$name" "${case_command[@]}"
    check_untouched
    if ((run_status == 0)); then
        fail "ran to success (status 0)"
    fi
    local line named=
    while IFS= read -r line; do
        names_one_of "$line" "${case_words[@]}" && named=1
    done < <(cat "$run_dir/out" "$run_dir/err")
    if [ -z "$named" ]; then
        fail "no line names one of: ${case_words[*]}: $(head -c 600 "$run_dir/err" | tr '\n' '|')"
    fi
    ((failures == before)) && passes=$((passes + 1)) && echo "ok   $name"
}
join_case() { # NAME CHUNK-BYTES (empty: a real chunk, which must join)
    local name=$1 bytes=$2
    selected "$name" || return 0
    local folder=$tmp/runs/$name/output/.korvel-chunks-clip
    mkdir -p "$folder"
    cp "$tmp/clips/video.mp4" "$folder/chunk1.mp4"
    local command=("$encoder" --join -y --chunk "$folder/chunk1.mp4" 1
        --chunk "$folder/chunk2.mp4" - "$(out "$name" clip.mp4)")
    if [ -n "$bytes" ]; then
        printf '%s' "$bytes" >"$folder/chunk2.mp4"
        join_refused "$name" chunk2.mp4 hls concat whitelist -- "${command[@]}"
    else
        cp "$tmp/clips/video.mp4" "$folder/chunk2.mp4"
        converted "$name" "$(out "$name" clip.mp4)" "${command[@]}"
    fi
}
join_case join-control ""
join_case join-hls-encoder "#EXTM3U
#EXT-X-VERSION:3
#EXT-X-TARGETDURATION:1
#EXT-X-MEDIA-SEQUENCE:0
#EXTINF:1.0,
$secret/secret.mp4
#EXT-X-ENDLIST
"
join_case join-ffconcat-encoder "ffconcat version 1.0
file '$secret/secret.mp4'
"

echo "hostile_arguments: $passes passed, $failures failed checks"
((failures == 0))
