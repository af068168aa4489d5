#!/usr/bin/env bash
# Formats every C++ file of the tree as .clang-format says; with --check, changes nothing and
# fails on the first file that is not so formatted.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
clang_format="$(command -v clang-format-14 || command -v clang-format)"
if [ "${1:-}" = --check ]; then
    options=(--dry-run -Werror)
else
    options=(-i)
fi
git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' | xargs -0 "$clang_format" "${options[@]}"
