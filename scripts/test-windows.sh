#!/usr/bin/env bash
# The Windows part of the suite (scripts/test.sh runs it after the Linux part): builds Kestrova for
# Windows and its packages (build-windows.sh) and runs the Windows tests under Wine: the engine's
# unit tests and the fuzz corpora under Wine, then the packages, the programs with the ExifTool for
# Windows that they carry, and the installer (tests/windows/). One fresh Wine prefix serves the
# whole run.
set -euo pipefail

# Wine maps Windows' shared user data at a fixed address, where the kernel's random placement of
# the Wine loader's heap falls about once in a few thousand starts: that program then ends at once
# with status 1 and, Wine's messages being off, says nothing. The stage runs with the fixed layout
# (no address randomization), which every program it starts inherits, where the system allows it.
if [ -z "${KESTROVA_WINE_FIXED_LAYOUT:-}" ] && setarch -R true 2> /dev/null; then
    KESTROVA_WINE_FIXED_LAYOUT=1 exec setarch -R bash "${BASH_SOURCE[0]}" "$@"
fi

source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing "${windows_build_packages[@]}" "${windows_test_packages[@]}"

# The Windows kestrova-dump must print what the Linux one prints, with ExifTool for Windows what
# the Linux one prints with the Perl ExifTool of the same version.
if [ ! -f "$repo/build/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$repo/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$repo/build" --target kestrova-dump

perl_exiftool="$(bash "$repo/scripts/fetch-exiftool.sh" exiftool-vendored.pl "$repo/build/_deps")"

bash "$repo/scripts/build-windows.sh" -DCMAKE_CROSSCOMPILING_EMULATOR="$repo/tests/windows/wine-run.sh" \
    -DKESTROVA_HOST_DUMP="$repo/build/cli/kestrova-dump" -DKESTROVA_HOST_EXIFTOOL="$perl_exiftool"

scratch="$(mktemp -d)"
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WINEPATH
trap 'wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; rm -rf "$scratch"' EXIT

# Making the prefix is the longest Wine start. Once it has ended, one server serves every program
# of the run; Wine's own services start with its first program and keep that program's standard
# streams open, so it is not a test's.
echo "Making a Wine prefix in $WINEPREFIX"
wineboot --init < /dev/null > /dev/null 2>&1
wineserver -w
wineserver -p < /dev/null > /dev/null 2>&1
wine cmd /c exit < /dev/null > /dev/null 2>&1

ctest --test-dir "$repo/build-windows" --output-on-failure
