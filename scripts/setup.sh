#!/usr/bin/env bash
# Shared by start.sh and test.sh: installs the Debian packages that are missing and builds.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

run_packages=(cmake ninja-build g++ pkg-config qt6-base-dev libboost1.81-dev libimage-exiftool-perl
              fonts-dejavu-core)
# The tests on an X display run each in a session bus of their own, as a desktop has one (dbus-x11
# too, with which Qt would start a bus itself), and read the window over the accessibility bus. The
# Wayland tests run the viewer (with qt6-wayland) under headless weston, sway and mutter, type with
# wtype, and read the screen and the clipboard with grim, weston's screenshooter and wl-clipboard.
test_packages=(xvfb xauth openbox xdotool xclip imagemagick ffmpeg python3 x11-utils clang-14 libicu-dev
               desktop-file-utils appstream groff-base man-db dpkg-dev file qt6-wayland clang-format-14
               lintian curl ca-certificates
               dbus-daemon dbus-x11 at-spi2-core python3-pyatspi
               weston sway wtype grim wl-clipboard mutter)
# The Windows build (build-windows.sh): MinGW-w64, Debian's Qt host tools and Boost headers, NSIS,
# curl for Qt's source (build-qt-windows.sh) and ExifTool (fetch-exiftool.sh); its tests
# (test-windows.sh) run the programs under Wine's 64-bit half on an X display, beside the Linux
# build with the Perl ExifTool.
windows_build_packages=(cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 qt6-base-dev
                        libboost1.81-dev nsis xz-utils curl ca-certificates python3)
windows_test_packages=(wine wine64 xvfb xauth openbox xdotool xclip x11-utils imagemagick python3 perl)

# Installs those of the given packages that are not installed yet.
install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Where scripts/build-qt-windows.sh leaves the Qt for Windows that it builds.
qt_windows_cache() {
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/kestrova/qt-6.4.2-mingw-w64-x86_64"
}

# The Qt for Windows to build against, first found of: KESTROVA_QT_WINDOWS (an archive or an
# unpacked prefix, taken as named), the archive in ../shared/toolchains beside the repository, the
# one that build-qt-windows.sh built. Prints nothing when there is none.
find_qt_windows() {
    local shared="$repo/../shared/toolchains/qt-6.4.2-mingw-w64-x86_64.tar.xz" cached
    cached="$(qt_windows_cache)"
    if [ -n "${KESTROVA_QT_WINDOWS:-}" ]; then
        echo "$KESTROVA_QT_WINDOWS"
    elif [ -f "$shared" ]; then
        echo "$shared"
    elif [ -f "$cached/lib/cmake/Qt6/Qt6Config.cmake" ]; then
        echo "$cached"
    fi
}

# configure DIR [cmake options...]: configures the project in DIR.
configure() {
    local dir="$1"
    shift
    cmake -S "$repo" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# build DIR [cmake options...]: configures and builds the whole project in DIR, tests included.
build() {
    configure "$@"
    cmake --build "$1"
}
