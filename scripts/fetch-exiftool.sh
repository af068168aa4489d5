#!/usr/bin/env bash
# Downloads one of the ExifTool packages pinned in packaging/exiftool/pins from the npm registry,
# checks it against the integrity recorded there and unpacks it under DIR, once:
#
#   scripts/fetch-exiftool.sh PACKAGE DIR      e.g. exiftool-vendored.exe build-windows/_deps
#
# Prints the folder that holds ExifTool (exiftool.exe and exiftool_files\, or the Perl exiftool
# with its lib/). Needs curl and python3; no Node project.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
package="$1"
dir="$(mkdir -p "$2" && cd "$2" && pwd)"

read -r version integrity < <(awk -v p="$package" '$1 == p { print $2, $3 }' "$repo/packaging/exiftool/pins")
[ -n "${version:-}" ] || { echo "fetch-exiftool: $package is not pinned in packaging/exiftool/pins" >&2; exit 1; }

unpacked="$dir/$package-$version"
if [ ! -f "$unpacked/.integrity" ] || [ "$(cat "$unpacked/.integrity")" != "$integrity" ]; then
    archive="$dir/$package-$version.tgz"
    curl -fsSL --retry 3 -o "$archive.part" "https://registry.npmjs.org/$package/-/$package-$version.tgz"
    actual="sha512-$(python3 -c 'import base64, hashlib, sys; print(base64.b64encode(hashlib.sha512(open(sys.argv[1], "rb").read()).digest()).decode())' "$archive.part")"
    if [ "$actual" != "$integrity" ]; then
        rm -f "$archive.part"
        echo "fetch-exiftool: $package $version from the registry is $actual, not the pinned $integrity" >&2
        exit 1
    fi
    mv "$archive.part" "$archive"
    rm -rf "$unpacked"
    mkdir -p "$unpacked"
    tar -xzf "$archive" -C "$unpacked"
    rm -f "$archive"
    echo "$integrity" > "$unpacked/.integrity"
fi
echo "$unpacked/package/bin"
