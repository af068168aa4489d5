#!/usr/bin/env bash
# Makes one sample of each kind of file the viewer's dialog offers that the fuzzing seeds lack,
# with ImageMagick, ffmpeg and ExifTool, and records ExifTool's reply to each into replies/, as
# the viewer asks for it, with the paths relative. Run by hand when ExifTool or the samples
# change; then `KESTROVA_UPDATE_GOLDEN=1 build/tests/core/test_golden` writes the expected texts.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

tag() { exiftool -q -overwrite_original -charset utf8 "$@"; }

# A camera-like photo: EXIF exposure and lens, GPS, IPTC and XMP, long and non-ASCII texts.
convert -size 640x480 plasma:fractal -seed 7 camera.jpg
tag -Make="Kestrova Optics" -Model="KV-1 Mark II" -Artist="Zoë Ångström" -Copyright="The Kestrova developers" \
    -ExposureTime=1/250 -FNumber=5.6 -ISO=200 -FocalLength=85 -ExposureProgram="Aperture-priority AE" \
    -MeteringMode=Multi-segment -Flash="No Flash" -ExposureCompensation=-0.3 -LensModel="85mm F1.8" \
    -DateTimeOriginal="2026:06:01 06:12:30" -OffsetTime=+02:00 -SubSecTimeOriginal=42 \
    -GPSLatitude=52.5163 -GPSLatitudeRef=N -GPSLongitude=13.3777 -GPSLongitudeRef=E -GPSAltitude=34 \
    -XMP-dc:Subject=kestrel -XMP-dc:Subject=meadow -XMP-dc:Title="東京 tower at dusk" \
    -XMP-dc:Description="$(printf 'A kestrel hovering over the meadow, %.0s' {1..8})" -XMP-xmp:Rating=5 \
    -IPTC:Keywords=kestrel -IPTC:City=Berlin -Comment=$'first line\nsecond line' camera.jpg
convert -delay 10 -size 16x16 xc:red xc:blue -loop 0 animation.gif
tag -Comment="two frames" animation.gif
convert -size 32x32 gradient:navy-cyan -compress lzw scan.tiff
tag -Artist="Field Team" -ImageDescription="it's a \"scan\"" -XResolution=300 -YResolution=300 scan.tiff
convert -size 24x16 xc:teal screen.bmp
for container in mov mkv avi; do
    ffmpeg -loglevel error -f lavfi -i color=c=teal:s=64x64:d=1 -f lavfi -i sine=d=1 -shortest -pix_fmt yuv420p \
        -metadata title="Hover" -metadata comment="kestrel" "clip.$container"
done

for file in camera.jpg animation.gif scan.tiff screen.bmp clip.mov clip.mkv clip.avi; do
    exiftool -G0:1 -api largefilesupport=1 -j "$file" > "$here/replies/${file/./-}.json" || true
done
