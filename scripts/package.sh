#!/usr/bin/env bash
# Builds the Debian package build-package/korvel-converter_VERSION_ARCH.deb:
# installs what is missing (the build's packages and dpkg-dev for the
# library dependencies), builds without tests in Release, then runs
# `cpack -G DEB`. Extra arguments go to CMake's configure step.
#   sudo apt install ./build-package/korvel-converter_*.deb
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KORVEL_PACKAGE_BUILD_DIR:-$root/build-package}

source "$root/scripts/packages.sh"
install_missing dpkg-dev file

KORVEL_BUILD_DIR=$build_dir "$root/scripts/setup.sh" \
    -DCMAKE_BUILD_TYPE=Release -DKORVEL_BUILD_TESTS=OFF "$@"
rm -f "$build_dir"/korvel-converter_*.deb
(cd "$build_dir" && cpack -G DEB)
ls "$build_dir"/korvel-converter_*.deb
