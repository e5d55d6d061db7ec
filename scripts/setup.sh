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
    # the help compiler (chmcmd), the windows' fonts, xprop for the title
    # test, openbox for the tests of where windows show, and what opens the
    # help file from the program
    fp-utils fonts-liberation2 fonts-dejavu-core x11-utils openbox xdg-utils xchm
    # The preview plays through Qt Multimedia's GStreamer backend: base and
    # good for the common containers, bad, ugly (ASF/WMV) and libav for the
    # rest of the formats the program converts; ALSA and GL for output;
    # base-apps brings gst-play-1.0, which the preview benchmark compares with;
    # the GStreamer headers let the preview load its decoders ahead.
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
    gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-alsa gstreamer1.0-gl
    gstreamer1.0-plugins-base-apps libgstreamer1.0-dev
    # The tests check the desktop entry and the AppStream metadata with these,
    # and read converted files back with ffmpeg's own libraries.
    desktop-file-utils appstream libavformat-dev
    # The hostile arguments test watches what ffmpeg opens with strace.
    strace
)

source "$root/scripts/packages.sh"
install_missing "${packages[@]}"

cmake -S "$root" -B "$build_dir" -G Ninja -DKORVEL_WERROR=ON "$@"
cmake --build "$build_dir"
