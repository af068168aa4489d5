#!/usr/bin/env bash
# Every performance figure in one run, side by side with ExifTool itself on the same machine:
# per file (kestrova-dump against bare exiftool; the viewer against ExifTool's own time),
# start-up (and that of the Windows package under Wine, when one was built), the engine against
# the Python yardstick, the comparison of two files' rows, the tree, and memory. Prints figures;
# passes or fails nothing.
#   bash bench/run.sh [RUNS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"

runs=${1:-11}
install_missing "${run_packages[@]}" libbenchmark-dev libx11-dev libxdamage-dev hyperfine xvfb openbox x11-utils imagemagick python3
build "$repo/build-bench" -DCMAKE_BUILD_TYPE=Release -DKESTROVA_BENCHMARKS=ON -DBUILD_TESTING=ON > /dev/null
bin=$repo/build-bench

if [ -n "${2:-}" ]; then
    mkdir -p "$2"
    work=$(cd "$2" && pwd)
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi

# A camera-like JPEG of about 150 tags, a small PNG, an XMP file whose reply is about 1 MB,
# and a generated 20 MB reply of about 100,000 tags in 50 namespaces.
convert -size 1600x1200 plasma:fractal -seed 7 "$work/photo.jpg"
exiftool -q -overwrite_original -Make="Kestrova Optics" -Model="KV-1 Mark II" -Artist="Field Team" \
    -Copyright="The Kestrova developers" -ExposureTime=1/250 -FNumber=5.6 -ISO=200 -FocalLength=85 \
    -FocalLengthIn35mmFormat=128 -ExposureProgram="Aperture-priority AE" -MeteringMode=Multi-segment \
    -Flash="No Flash" -WhiteBalance=Auto -ExposureCompensation=-0.3 -LensModel="85mm F1.8" \
    -DateTimeOriginal="2026:06:01 06:12:30" -CreateDate="2026:06:01 06:12:30" -OffsetTime=+02:00 \
    -SubSecTimeOriginal=42 -GPSLatitude=52.5163 -GPSLatitudeRef=N -GPSLongitude=13.3777 -GPSLongitudeRef=E \
    -GPSAltitude=34 -GPSAltitudeRef=0 -XMP-dc:Subject=kestrel -XMP-dc:Subject=meadow -XMP-dc:Title="Hover" \
    -XMP-dc:Description="A kestrel hovering over the meadow" -XMP-xmp:Rating=5 -XMP-photoshop:City=Berlin \
    -IPTC:Keywords=kestrel -IPTC:City=Berlin -IPTC:Country-PrimaryLocationName=Germany "$work/photo.jpg"
# Its copy edited as a user might, for the window's comparison with the file shown before.
exiftool -q -o "$work/photo-edited.jpg" -ISO=400 -Artist="Night Team" -XMP-dc:Title= -XMP-xmp:Rating=4 "$work/photo.jpg"
convert -size 64x64 xc:teal "$work/image.png"
python3 - "$work/big.xmp" << 'PY'
import sys
fields = "\n".join(f"<kv:F{i:05d}>Kestrel observation {i}: hovering over the meadow at dawn, wind from the west, "
                   f"{i * 7} metres</kv:F{i:05d}>" for i in range(8500))
open(sys.argv[1], "w").write(
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    f"<rdf:Description rdf:about='' xmlns:kv='http://example.org/kestrova/1.0/'>{fields}</rdf:Description>"
    "</rdf:RDF></x:xmpmeta>")
PY
"$bin/bench/make_reply" 20M "$work/reply-20M.json" 2> /dev/null
"$bin/bench/make_reply" 20M "$work/reply-20M-lH.json" --detailed 2> /dev/null
cd "$work"
# The photo's own replies, plain and with IDs and raw values.
exiftool -G0:1 -api largefilesupport=1 -j photo.jpg > photo.json
exiftool -G0:1 -api largefilesupport=1 -l -H -j photo.jpg > photo-lH.json

echo "== machine: $(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== photo: $(exiftool -G0:1 -j photo.jpg | grep -c '": ') tags; big.xmp reply: $(exiftool -G0:1 -j big.xmp | wc -c) bytes"

echo "== per file, text front end (target: at most 1.02 x bare exiftool -G0:1 -api largefilesupport=1 -j),"
echo "   and beside it, the least any program adds: ExifTool run first thing by one linked with Qt Core, and by one without"
for file in photo.jpg image.png; do
    for program in "$bin/cli/kestrova-dump" "$bin/bench/bare_exiftool_run" "$bin/bench/bare_exiftool_run_without_qt"; do
        python3 "$repo/bench/one_file.py" "$program" "$file" --runs $((runs * 10))
    done
done

# kestrova-dump's own part apart from ExifTool's time, which varies more than it: the tests'
# stand-in exiftool first on PATH reads the arguments from standard input, as ExifTool does for
# kestrova-dump, and answers with the reply ExifTool gave for the photo; beside it, the
# stand-in alone reading the same command.
mkdir stand-in
exiftool -G0:1 -api largefilesupport=1 -j photo.jpg > stand-in/reply
printf '#!/bin/sh\n. %q\n' "$repo/tests/support/stand_in_exiftool_posix.sh" > stand-in/exiftool
chmod +x stand-in/exiftool
printf -- '-G0:1\n-api\nlargefilesupport=1\n-j\nphoto.jpg\n' > photo-command.txt
PATH="$work/stand-in:$PATH" hyperfine -N -w 5 -r $((runs * 3)) --export-json hf-own.json \
    "$bin/cli/kestrova-dump photo.jpg" "sh -c '$work/stand-in/exiftool -@ - < $work/photo-command.txt'" > /dev/null
python3 - hf-own.json << 'PY'
import json, sys
a, b = (r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"])
print(f"photo      kestrova-dump's own part {a - b:5.1f} ms (beside the stand-in exiftool alone answering, {b:.1f} ms)")
PY

echo "== viewer per file, tree and memory (targets: +15 ms, x1.10, 300 ms, 6 x the reply)"
QT_QPA_PLATFORM=offscreen "$bin/bench/viewer_timing" photo.jpg big.xmp reply-20M.json "$runs" 2> /dev/null

echo "== the find bar: a new text filtering the tree (targets: under 50 ms on 96,712 rows, under 2 ms on a photo's 400), and typing on the 96,712 rows (targets: each key to the field painted under 16 ms, the last of four quick keys to the filtered tree under 60 ms)"
QT_QPA_PLATFORM=offscreen "$bin/bench/find_timing" "$runs" 2> /dev/null

echo "== IDs and raw values (-l -H): the same reply decoded and turned into rows (target: within 2 x the plain reply's time)"
"$bin/bench/detailed_reply_timing" reply-20M.json reply-20M-lH.json "$runs"
echo "   the photo's own replies (ExifTool's):"
"$bin/bench/detailed_reply_timing" photo.json photo-lH.json $((runs * 100))

echo "== the window on the 20 MB reply with IDs and raw values shown, against the plain one with the views off (target: within 2 x); Show Value's box"
QT_QPA_PLATFORM=offscreen "$bin/bench/views_timing" reply-20M.json reply-20M-lH.json "$runs" 2> /dev/null

echo "== comparing two files' rows (targets: under 1 ms on a photo's, under 200 ms on two 20 MB replies')"
"$bin/bench/compare_timing" "$runs"

echo "== \"Compare With Previous File\" in the window (target: under one frame, 16 ms, with no ExifTool run)"
QT_QPA_PLATFORM=offscreen "$bin/bench/compare_window_timing" photo.jpg photo-edited.jpg "$runs" 2> /dev/null

echo "== the next file in a folder of 10,000 files (target: under 20 ms)"
"$bin/bench/next_file_timing" 10000 "$runs"

echo "== start-up (targets: at most max(bare Qt window, exiftool -ver) + 25 ms; idle memory under 60 MB; started with the photo, its rows shown within 1.15 x max(bare Qt window, its bare extraction))"
# On a private Xvfb display with openbox, as users have a window manager; the viewer (a
# development run) takes its logo and icon from the working directory, and decodes them as it
# would installed.
cp "$repo/resources/Kestrova.png" "$repo/resources/Kestrova.ico" .
python3 - "$repo/tests/e2e" "$bin/bench/startup_timing" "$bin/app/kestrova" "$bin/bench/bare_window" "$runs" photo.jpg << 'PY'
import subprocess, sys
sys.path.insert(0, sys.argv[1])
from x_session import XSession
with XSession() as session:
    sys.exit(subprocess.run(sys.argv[2:], env=session.env).returncode)
PY

echo "== start-up of the Windows package under Wine: its window shown, beside its exiftool.exe -ver alone"
# The package that scripts/build-windows.sh made last, with the ExifTool for Windows in it.
shopt -s nullglob
windows_zips=("$repo"/build-windows/kestrova-*-windows-x64.zip)
shopt -u nullglob
if [ ${#windows_zips[@]} -eq 1 ]; then
    install_missing "${windows_test_packages[@]}"
    python3 "$repo/bench/windows_startup.py" "${windows_zips[0]}" "$runs"
else
    echo "(not measured: no Windows package in build-windows/; bash scripts/build-windows.sh makes it)"
fi

echo "== engine on the 20 MB reply against the Python yardstick (targets: 150 MB/s, 5 x)"
RUNS=$runs bash "$repo/bench/compare_with_reference.sh" "$bin" 20M

echo "== 200 extractions in a row (\`soak_viewer 1000\` for the long run)"
QT_QPA_PLATFORM=offscreen "$bin/tests/soak/soak_viewer" 200 2> /dev/null | tail -n 1

echo "== kestrova-dump over many files: 150 camera-like JPEGs beside one ExifTool over them, and memory over 10,000"
python3 "$repo/bench/dump_many.py" "$bin/cli/kestrova-dump" --runs "$runs"

echo "== kestrova-dump on every processor, beside one bare ExifTool per processor over an equal share (targets: 1,390 files at most 1.00 x, 139 at most 1.05 x; --jobs 1 at most 1.00 x one bare ExifTool)"
python3 "$repo/bench/dump_cores.py" "$bin/cli/kestrova-dump" --runs "$runs"
echo "== kestrova-dump --raw --ids over 1,390 files, beside kestrova-dump and beside one bare exiftool -l -H per processor"
python3 "$repo/bench/dump_cores.py" "$bin/cli/kestrova-dump" --runs "$runs" --views
if [ "$(nproc)" -gt 2 ]; then
    echo "== the same on two processors (taskset -c 0,1)"
    taskset -c 0,1 python3 "$repo/bench/dump_cores.py" "$bin/cli/kestrova-dump" --runs "$runs"
fi
