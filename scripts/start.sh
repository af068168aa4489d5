#!/usr/bin/env bash
# Sets everything up on Debian 12 and starts the viewer: installs missing packages, builds,
# installs into build/stage and runs that installed copy, so it finds its logo and icon.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing "${run_packages[@]}"
build "$repo/build"
cmake --install "$repo/build" --prefix "$repo/build/stage" > /dev/null
exec "$repo/build/stage/bin/kestrova" "$@"
