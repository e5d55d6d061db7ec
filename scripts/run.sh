#!/usr/bin/env bash
# Sets up and builds, then starts the program from its program folder with
# the given files, folders or .tmp list file as its command line.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" >&2
exec "${KORVEL_BUILD_DIR:-$root/build}/program/korvel-converter" "$@"
