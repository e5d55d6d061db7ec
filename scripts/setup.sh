#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian 12 packages that are
# missing, then configures and builds into build/ (the program folder is
# build/program/). Extra arguments go to CMake's configure step.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KORVEL_BUILD_DIR:-$root/build}

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-multimedia-dev qt6-svg-dev libgl-dev
    ffmpeg clang-format xvfb xauth hyperfine parallel dbus-daemon
)

source "$root/scripts/packages.sh"
install_missing "${packages[@]}"

cmake -S "$root" -B "$build_dir" -G Ninja -DKORVEL_WERROR=ON "$@"
cmake --build "$build_dir"
