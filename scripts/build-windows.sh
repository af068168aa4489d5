#!/usr/bin/env bash
# Cross-builds Kestrova for 64-bit Windows on Debian 12 and makes its packages: installs the
# Debian packages it needs, unpacks the Qt for Windows, configures and builds build-windows/
# (Release) and runs CPack, which leaves there
#
#   kestrova-<version>-windows-x64.zip   and   kestrova-<version>-windows-x64.exe (NSIS installer)
#
#   scripts/build-windows.sh [extra cmake options...]
#
# KESTROVA_QT_WINDOWS names the Qt to build against: the archive of ../shared/toolchains/ beside
# the repository (the default), another such archive, or an unpacked Qt prefix. An archive is
# unpacked into build-windows/_deps/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing "${windows_build_packages[@]}"

qt="${KESTROVA_QT_WINDOWS:-$repo/../shared/toolchains/qt-6.4.2-mingw-w64-x86_64.tar.xz}"
dir="$repo/build-windows"
deps="$dir/_deps"
mkdir -p "$deps"
if [ -d "$qt" ]; then
    qt_prefix="$(cd "$qt" && pwd)"
else
    [ -f "$qt" ] || { echo "No Qt for Windows at $qt (set KESTROVA_QT_WINDOWS)" >&2; exit 1; }
    # The archive holds one folder of its own name, the Qt prefix; unpacked again when the
    # archive changes.
    name="$(basename "$qt" .tar.xz)"
    qt_prefix="$deps/$name"
    stamp="$deps/$name.unpacked-from"
    if [ ! -d "$qt_prefix" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$(stat -c '%n %s %Y' "$qt")" ]; then
        rm -rf "$qt_prefix"
        tar -xJf "$qt" -C "$deps"
        stat -c '%n %s %Y' "$qt" > "$stamp"
    fi
fi

# Boost.JSON is compiled from Debian's Boost headers; a folder of their own keeps the rest of
# /usr/include, the build machine's C library among it, out of the Windows compiler's sight.
mkdir -p "$deps/boost-headers"
ln -sfn /usr/include/boost "$deps/boost-headers/boost"

# Qt's host tools (moc, rcc, uic) are Debian's, of the same Qt version.
cmake -S "$repo" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$qt_prefix" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBoost_NO_BOOST_CMAKE=ON -DBoost_INCLUDE_DIR="$deps/boost-headers" \
    -DKESTROVA_WERROR=ON "$@"
cmake --build "$dir"
(cd "$dir" && cpack -G "ZIP;NSIS")
