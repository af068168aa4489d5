#!/usr/bin/env python3
"""The yardstick for the engine's speed: the same work done plainly in Python 3 with the
standard library only. Reads an ExifTool "-j" reply from a file, turns it into the clipboard
text, and times that over repeated runs: the median of N, in MB/s with MB = 10**6 bytes, once
by the wall clock (time.perf_counter) and once by the process's CPU time (time.process_time),
which a busy machine disturbs less.

    python3 reference.py FILE [--runs N] [--text OUT]

Reading the file is not timed; json.loads gets the raw bytes, as the engine does, so UTF-8
decoding is part of the timed work on both sides. --text writes the clipboard text as UTF-8
to OUT, for a byte-wise comparison with what engine_throughput writes.
"""

import argparse
import json
import statistics
import sys
import time

SKIPPED_KEYS = {
    "Directory",
    "MakerNotes",
    "PreviewImage",
    "ExifByteOrder",
    "JPEGThumbnail",
    "ThumbnailImage",
    "ExifToolVersion",
    "FileTypeExtension",
}
CUT_LIMIT = 200
CUT_MARKER = " ... [truncated]"


def namespace_rank(lower):
    if lower.startswith("file"):
        return 0
    if any(part in lower for part in ("gps", "location", "latitude", "longitude")):
        return 1
    return 2


def display_text(value):
    if isinstance(value, str):
        return value
    if isinstance(value, bool):
        return "True" if value else "False"
    return str(value)


def clipboard_text(reply):
    metadata = json.loads(reply)[0]
    grouped = {}
    for key, value in metadata.items():
        if key in SKIPPED_KEYS or value is None or value == "":
            continue
        if isinstance(value, str) and len(value) > CUT_LIMIT:
            value = value[:CUT_LIMIT] + CUT_MARKER
        if ":" in key:
            ns, subtag = key.split(":", 1)
        else:
            ns, subtag = "General", key
        if ns.lower() == "exiftool":
            continue
        grouped.setdefault(ns, {})[subtag] = value

    lines = []
    for ns in sorted(grouped, key=lambda name: (namespace_rank(name.lower()), name.lower())):
        lines.append(f"--- {ns} ---")
        tags = grouped[ns]
        for subtag in sorted(tags):
            lines.append(f"{subtag}: {display_text(tags[subtag])}")
        lines.append("")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--text", help="write the clipboard text here, as UTF-8")
    args = parser.parse_args()
    if args.runs < 1:
        parser.error("--runs must be at least 1")

    with open(args.file, "rb") as f:
        reply = f.read()

    # One untimed run first, as engine_throughput does.
    text = clipboard_text(reply)
    if args.text:
        with open(args.text, "w", encoding="utf-8", newline="") as f:
            f.write(text)

    wall = []
    cpu = []
    for _ in range(args.runs):
        cpu_start = time.process_time()
        start = time.perf_counter()
        result = clipboard_text(reply)
        stop = time.perf_counter()
        cpu_stop = time.process_time()
        wall.append(stop - start)
        cpu.append(cpu_stop - cpu_start)
        del result
    megabytes = len(reply) / 1e6
    wall_median = statistics.median(wall)
    cpu_median = statistics.median(cpu)
    print(
        f"reference (Python {sys.version_info.major}.{sys.version_info.minor}): {len(reply)} bytes, "
        f"{args.runs} runs: wall median {wall_median * 1e3:.3f} ms = {megabytes / wall_median:.1f} MB/s "
        f"(fastest {min(wall) * 1e3:.3f} ms = {megabytes / min(wall):.1f} MB/s); "
        f"CPU median {cpu_median * 1e3:.3f} ms = {megabytes / cpu_median:.1f} MB/s"
    )


if __name__ == "__main__":
    main()
