#!/usr/bin/env bash
# Prints the folder that holds the ExifTool for Windows which the Windows package carries
# (exiftool.exe or exiftool(-k).exe, with exiftool_files\ beside it), the first found of:
#
#   KESTROVA_EXIFTOOL_WINDOWS   ExifTool's own Windows zip (exiftool-NN.NN_64.zip), or a folder
#   bin/windows/                of the working tree, when ExifTool was put there by hand
#   exiftool-vendored.exe       at the version pinned in packaging/exiftool/pins, fetched and
#                               checked by fetch-exiftool.sh
#
#   scripts/windows-exiftool.sh DEPS_DIR       (where a zip or the pinned package is unpacked)
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$(mkdir -p "$1" && cd "$1" && pwd)"

# The folder at or one below `$1` that holds the executable.
holding_exiftool() {
    local folder
    for folder in "$1" "$1"/*/; do
        folder="${folder%/}"
        if [ -f "$folder/exiftool.exe" ] || [ -f "$folder/exiftool(-k).exe" ]; then
            echo "$folder"
            return 0
        fi
    done
    return 1
}

given="${KESTROVA_EXIFTOOL_WINDOWS:-}"
if [ -n "$given" ]; then
    if [ -d "$given" ]; then
        folder="$(cd "$given" && pwd)"
    elif [ -f "$given" ]; then
        # Unpacked again whenever the zip changes.
        zip="$(cd "$(dirname "$given")" && pwd)/$(basename "$given")"
        folder="$deps/exiftool-zip"
        stamp="$deps/exiftool-zip.unpacked-from"
        if [ ! -d "$folder" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$(stat -c '%n %s %Y' "$zip")" ]; then
            rm -rf "$folder"
            mkdir -p "$folder"
            (cd "$folder" && cmake -E tar xf "$zip")
            stat -c '%n %s %Y' "$zip" > "$stamp"
        fi
    else
        echo "windows-exiftool: KESTROVA_EXIFTOOL_WINDOWS names nothing: $given" >&2
        exit 1
    fi
    holding_exiftool "$folder" || {
        echo "windows-exiftool: no exiftool.exe or exiftool(-k).exe in $given" >&2
        exit 1
    }
elif holding_exiftool "$repo/bin/windows"; then
    :
else
    bash "$repo/scripts/fetch-exiftool.sh" exiftool-vendored.exe "$deps"
fi
