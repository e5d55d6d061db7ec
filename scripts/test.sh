#!/usr/bin/env bash
# Sets up and builds, then runs every test through ctest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
cd "${KORVEL_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "$(nproc)" "$@"
