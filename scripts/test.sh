#!/usr/bin/env bash
# Sets everything up on Debian 12 and runs the whole test suite.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing "${run_packages[@]}" "${test_packages[@]}"
build "$repo/build" -DKESTROVA_WERROR=ON
ctest --test-dir "$repo/build" --output-on-failure
