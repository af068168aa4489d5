#!/usr/bin/env bash
# Sets everything up on Debian 12 and starts the viewer: installs missing packages, builds the
# programs and what their install takes (not the tests), installs into build/stage and runs that
# installed copy, so it finds its logo and icon.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing "${run_packages[@]}"
# Only what the install takes: the tests and benchmarks are scripts/test.sh's.
configure "$repo/build"
cmake --build "$repo/build" --target kestrova_installable
cmake --install "$repo/build" --prefix "$repo/build/stage" > /dev/null
exec "$repo/build/stage/bin/kestrova" "$@"
