#!/usr/bin/env bash
# Sets everything up on Debian 12 and runs the whole test suite.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing "${run_packages[@]}" "${test_packages[@]}"

# Every C++ file as .clang-format has it (scripts/format.sh without --check formats them).
bash "$repo/scripts/format.sh" --check

# The tests that run the real ExifTool run with Debian's and again with the Perl ExifTool of the
# version that the Windows package ships (packaging/exiftool/pins).
exiftool_13="$(bash "$repo/scripts/fetch-exiftool.sh" exiftool-vendored.pl "$repo/build/_deps")"
build "$repo/build" -DKESTROVA_WERROR=ON -DKESTROVA_EXIFTOOL_13="$exiftool_13"
# The package test that installs the .deb and removes it again runs only when asked.
KESTROVA_TEST_INSTALLS_PACKAGES=1 ctest --test-dir "$repo/build" --output-on-failure

# The same suite once more under AddressSanitizer and UndefinedBehaviorSanitizer, with Debian's
# ExifTool only: the sanitizers look for faults in Kestrova's own code, to which either version's
# reply is JSON of the same shape, while what differs between the versions the build above shows;
# a second round would double the slowest stage.
build "$repo/build-sanitize" -DKESTROVA_SANITIZE=ON -DKESTROVA_WERROR=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS="suppressions=$repo/tests/sanitizer/lsan.supp:print_suppressions=0" \
    ctest --test-dir "$repo/build-sanitize" --output-on-failure --label-exclude package

# Then Kestrova for Windows: cross-built, packaged and tested under Wine, when there is a Qt for
# Windows to build it with (scripts/build-windows.sh says where it looks).
if [ -n "$(find_qt_windows)" ]; then
    bash "$repo/scripts/test-windows.sh"
else
    echo
    echo "NOTE: the Windows stage did NOT run: there is no Qt for Windows to build Kestrova with"
    echo "(KESTROVA_QT_WINDOWS, ../shared/toolchains/, or one built before). This makes it once, in an"
    echo "hour or more, after which scripts/test.sh runs the Windows stage too:"
    echo
    echo "    bash scripts/build-qt-windows.sh"
fi
