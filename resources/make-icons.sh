#!/usr/bin/env bash
# Renders Kestrova.svg into Kestrova.png (256x256), a multi-size Kestrova.ico and the PNG
# sizes of the Linux icon theme (icons/kestrova-<N>.png, installed renamed into hicolor).
# The outputs are committed, so normal builds do not need rsvg-convert or icotool.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
svg="$here/Kestrova.svg"
png="$here/Kestrova.png"
ico="$here/Kestrova.ico"

for tool in rsvg-convert icotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "make-icons.sh: '$tool' not found (Debian: librsvg2-bin, icoutils)" >&2
        exit 1
    fi
done

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

render() { # render <size> <output>
    rsvg-convert --format=png --width="$1" --height="$1" "$svg" --output="$2"
}

render 256 "$tmp/Kestrova.png"
mv -f "$tmp/Kestrova.png" "$png"

ico_args=()
for size in 16 24 32 48 64 128; do
    render "$size" "$tmp/icon-$size.png"
    ico_args+=("$tmp/icon-$size.png")
done
render 256 "$tmp/icon-256.png"
ico_args+=(--raw="$tmp/icon-256.png")

icotool --create --output="$tmp/Kestrova.ico" "${ico_args[@]}"
mv -f "$tmp/Kestrova.ico" "$ico"

mkdir -p "$here/icons"
for size in 16 24 32 48 64 128 256; do
    render "$size" "$tmp/kestrova-$size.png"
    mv -f "$tmp/kestrova-$size.png" "$here/icons/kestrova-$size.png"
done

echo "Wrote $(basename "$png"), $(basename "$ico") and icons/kestrova-<N>.png in $here"
