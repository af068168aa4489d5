#!/usr/bin/env bash
# Builds the Qt for Windows that scripts/build-windows.sh builds Kestrova against, for a machine
# without one at hand: qtbase 6.4.2 from Debian's own qt6-base source (its original tarball, the
# same version as the host tools of qt6-base-dev), cross-compiled with Debian's MinGW-w64 and the
# toolchain file of cmake/. Takes an hour or more on two cores; once built, it is cached as
#
#   ${XDG_CACHE_HOME:-~/.cache}/kestrova/qt-6.4.2-mingw-w64-x86_64/     (a Qt install prefix)
#
# where build-windows.sh finds it, and this script then does nothing.
#
#   bash scripts/build-qt-windows.sh          KESTROVA_JOBS (default 2) compile jobs
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

prefix="$(qt_windows_cache)"
if [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]; then
    echo "Qt for Windows is built already: $prefix"
    exit 0
fi
install_missing "${windows_build_packages[@]}"

# Debian's original tarball, checked against the hash that its .dsc (qt6-base_6.4.2+dfsg-10)
# lists, so that no deb-src line is needed.
tarball=qt6-base_6.4.2+dfsg.orig.tar.xz
sha256=4f14b89a9463a540fd84a6718b8519a2297119b454ef547721015a9e9019ae9e
work="$(dirname "$prefix")/qt-windows-work"
mkdir -p "$work"
if ! echo "$sha256  $work/$tarball" | sha256sum --check --status 2>/dev/null; then
    curl -fsSL --retry 3 -o "$work/$tarball.part" "http://deb.debian.org/debian/pool/main/q/qt6-base/$tarball"
    if ! echo "$sha256  $work/$tarball.part" | sha256sum --check --status; then
        echo "build-qt-windows: $tarball from deb.debian.org is not the one with sha256 $sha256" >&2
        rm -f "$work/$tarball.part"
        exit 1
    fi
    mv "$work/$tarball.part" "$work/$tarball"
fi
rm -rf "$work/qtbase-everywhere-src-6.4.2"
tar -xJf "$work/$tarball" -C "$work"

# Only what Kestrova's programs and the tests load: Core, Gui, Widgets, Test, the Windows platform
# plugin and the image plugins; Qt's own copies of the libraries it needs, so that nothing of the
# build machine's is linked. Tablet events need a header that Debian's source leaves out.
staging="$work/qt-6.4.2-mingw-w64-x86_64"
rm -rf "$staging"
cmake -G Ninja -S "$work/qtbase-everywhere-src-6.4.2" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$staging" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_printsupport=OFF -DFEATURE_opengl=OFF \
    -DFEATURE_dynamicgl=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF \
    -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF -DBUILD_WITH_PCH=ON
cmake --build "$work/build" --parallel "${KESTROVA_JOBS:-2}"
cmake --install "$work/build" --strip

# Moved into place whole, so that a build cut short is never taken for a Qt.
rm -rf "$prefix"
mv "$staging" "$prefix"
rm -rf "$work"
echo "Qt for Windows built: $prefix"
