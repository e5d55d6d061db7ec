#!/usr/bin/env bash
# Builds the libFuzzer targets of the parsers with clang into build-fuzz/ and
# runs each for SECONDS (default 60) from its seed corpus under fuzz/corpus/,
# as many at once as the machine has cores (FUZZ_JOBS=N for another number):
# each target runs single-threaded, so each still gets a core of its own.
# Exits non-zero when any target finds a crash, a sanitizer report, a leak, a
# timeout or an out-of-memory; the input that did it is left in build-fuzz/.
# FUZZ_TARGETS="fuzz_a fuzz_b" runs only those.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
build_dir=${KORVEL_FUZZ_BUILD_DIR:-$root/build-fuzz}

source "$root/scripts/packages.sh"
install_missing cmake ninja-build pkg-config qt6-base-dev clang libclang-rt-dev libavfilter-dev

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DKORVEL_FUZZ=ON -DKORVEL_WERROR=ON >/dev/null
targets=${FUZZ_TARGETS:-$(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')}
# shellcheck disable=SC2086
cmake --build "$build_dir" --target $targets

# One target's run; its log, and a word on how it ended, in its work folder.
fuzz_one() {
    local target=$1
    local work="$build_dir/fuzz-work/$target"
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/findings"
    # The seeds stay as committed: new inputs go to the work corpus.
    if (cd "$work/findings" && "$build_dir/fuzz/$target" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 \
        "$work/corpus" "$root/fuzz/corpus/$target" >"$work/log" 2>&1); then
        echo passed >"$work/outcome"
    else
        echo failed >"$work/outcome"
    fi
}

jobs_at_once=${FUZZ_JOBS:-$(nproc)}
echo "fuzzing each target for $seconds s, $jobs_at_once at once"
for target in $targets; do
    while (($(jobs -rp | wc -l) >= jobs_at_once)); do
        wait -n
    done
    fuzz_one "$target" &
done
wait

failed=()
for target in $targets; do
    work="$build_dir/fuzz-work/$target"
    echo "== $target"
    if [ "$(cat "$work/outcome" 2>/dev/null)" = passed ]; then
        grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$work/log" | sed "s/^/   /"
    else
        failed+=("$target")
        tail -n 40 "$work/log"
        echo "   FAILED: input and log in $work/findings and $work/log"
    fi
done
if ((${#failed[@]})); then
    echo "fuzzing found faults in: ${failed[*]}"
    exit 1
fi
echo "fuzzing: every target ran $seconds s without a finding"
