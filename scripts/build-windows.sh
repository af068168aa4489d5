#!/usr/bin/env bash
# Cross-builds Kestrova for 64-bit Windows on Debian 12 and makes its packages: installs the
# Debian packages it needs, unpacks the Qt for Windows, takes ExifTool for Windows, configures and
# builds build-windows/ (Release) and runs CPack, which leaves there
#
#   kestrova-<version>-windows-x64.zip   and   kestrova-<version>-windows-x64.exe (NSIS installer)
#
#   scripts/build-windows.sh [extra cmake options...]
#
# The Qt to build against, first found of: KESTROVA_QT_WINDOWS (an archive like the one of
# ../shared/toolchains/, or an unpacked Qt prefix), the archive of ../shared/toolchains/ beside the
# repository, the Qt that scripts/build-qt-windows.sh built. An archive is unpacked into
# build-windows/_deps/. The ExifTool that the package carries: see scripts/windows-exiftool.sh
# (by default exiftool-vendored.exe as pinned in packaging/exiftool/pins, unpacked there too).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing "${windows_build_packages[@]}"

dir="$repo/build-windows"
deps="$dir/_deps"
mkdir -p "$deps"
qt="$(find_qt_windows)"
if [ -z "$qt" ]; then
    echo "No Qt for Windows: neither KESTROVA_QT_WINDOWS, nor $repo/../shared/toolchains/, nor a Qt built by" >&2
    echo "scripts/build-qt-windows.sh. Make one with:   bash scripts/build-qt-windows.sh" >&2
    exit 1
elif [ -d "$qt" ]; then
    qt_prefix="$(cd "$qt" && pwd)"
else
    [ -f "$qt" ] || { echo "No Qt for Windows at $qt (KESTROVA_QT_WINDOWS)" >&2; exit 1; }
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
# CMake keeps where it found Qt's packages: another Qt needs a fresh configuration.
if [ "$(cat "$dir/qt-prefix" 2>/dev/null)" != "$qt_prefix" ]; then
    rm -f "$dir/CMakeCache.txt"
    echo "$qt_prefix" > "$dir/qt-prefix"
fi
echo "Qt for Windows: $qt_prefix"

exiftool="$(bash "$repo/scripts/windows-exiftool.sh" "$deps")"
echo "ExifTool for Windows: $exiftool"

# Boost.JSON is compiled from Debian's Boost headers; a folder of their own keeps the rest of
# /usr/include, the build machine's C library among it, out of the Windows compiler's sight.
mkdir -p "$deps/boost-headers"
ln -sfn /usr/include/boost "$deps/boost-headers/boost"

# Qt's host tools (moc, rcc, uic) are Debian's, of the same Qt version.
cmake -S "$repo" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$qt_prefix" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBoost_NO_BOOST_CMAKE=ON -DBoost_INCLUDE_DIR="$deps/boost-headers" \
    -DKESTROVA_WINDOWS_EXIFTOOL_DIR="$exiftool" -DKESTROVA_WERROR=ON "$@"
cmake --build "$dir" -j "${KESTROVA_JOBS:-2}"
(cd "$dir" && cpack -G "ZIP;NSIS")
