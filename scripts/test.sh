#!/usr/bin/env bash
# Sets up and builds, then runs every test through ctest; extra arguments go
# to ctest.
#   scripts/test.sh --sanitize [ctest arguments]
# builds with clang, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ instead, runs every test but the profile sweep and the
# hostile arguments there, and fails on any sanitizer report: the tests and
# every program they start write their reports to build-sanitize/
# sanitizer-reports/, which this prints.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [ "${1:-}" != --sanitize ]; then
    "$root/scripts/setup.sh"
    cd "${KORVEL_BUILD_DIR:-$root/build}"
    exec ctest --output-on-failure -j "$(nproc)" "$@"
fi
shift

source "$root/scripts/packages.sh"
install_missing clang libclang-rt-dev
build_dir=${KORVEL_SANITIZE_BUILD_DIR:-$root/build-sanitize}
KORVEL_BUILD_DIR=$build_dir "$root/scripts/setup.sh" \
    -DCMAKE_CXX_COMPILER=clang++ -DKORVEL_SANITIZE=ON

reports=$build_dir/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
status=0
# The profile sweep checks that ffmpeg accepts our arguments, which the
# sanitizers add nothing to; the hostile arguments test watches what ffmpeg
# opens under strace, where LeakSanitizer cannot run (it needs ptrace
# itself). Every other test, the encoder program's own included, runs
# instrumented.
(cd "$build_dir" && ctest --output-on-failure -j "$(nproc)" -LE 'profile_sweep|hostile' "$@") ||
    status=$?

found=("$reports"/*)
if [ -e "${found[0]}" ]; then
    for report in "${found[@]}"; do
        echo "==== $report"
        cat "$report"
    done
    echo "sanitizers: ${#found[@]} report(s) in $reports"
    exit 1
fi
if ((status)); then
    exit "$status"
fi
echo "sanitizers: no report"
