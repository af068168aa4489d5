#!/usr/bin/env python3
"""kestrova-dump over many files: its time beside ExifTool's own over the same 150 camera-like
JPEGs (as it chooses the number of ExifTools itself, with one, with two, for the folder), and its
memory over 10,000 files beside a stand-in ExifTool. Prints figures; passes or fails nothing.

    python3 bench/dump_many.py KESTROVA_DUMP [--runs N]

The times are medians over back-to-back pairs (or triples) of runs, so that the neighbours'
load, which changes from one minute to the next, weighs on both sides alike."""

import argparse
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FILES = 150
TAGS = ["-Make=Kestrova Optics", "-Model=KV-1 Mark II", "-Artist=Field Team", "-Copyright=The Kestrova developers",
        "-ExposureTime=1/250", "-FNumber=5.6", "-ISO=200", "-FocalLength=85", "-LensModel=85mm F1.8",
        "-DateTimeOriginal=2026:06:01 06:12:30", "-GPSLatitude=52.5163", "-GPSLatitudeRef=N",
        "-GPSLongitude=13.3777", "-GPSLongitudeRef=E", "-GPSAltitude=34", "-XMP-dc:Subject=kestrel",
        "-XMP-dc:Subject=meadow", "-XMP-dc:Title=Hover", "-IPTC:Keywords=kestrel", "-IPTC:City=Berlin"]

# The tests' stand-in ExifTool, answering every command at once with a recorded reply, so that
# only kestrova-dump's own memory is at work.
STAND_IN = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "support",
                        "stand_in_exiftool_posix.sh")


def quiet(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def seconds(command, env=None):
    return seconds_side_by_side([command], env)


def seconds_side_by_side(commands, env=None):
    """The time from starting all `commands` at once until the last has ended."""
    start = time.perf_counter()
    processes = [subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
                 for command in commands]
    for process in processes:
        process.wait()
    return time.perf_counter() - start


def peak_memory_mb(command, env):
    """kestrova-dump's own peak resident memory (VmHWM), read until it ends."""
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    peak = 0
    while process.poll() is None:
        try:
            with open(f"/proc/{process.pid}/status", encoding="ascii") as status:
                for line in status:
                    if line.startswith("VmHWM:"):
                        peak = max(peak, int(line.split()[1]))
        except (OSError, ValueError):
            pass
        time.sleep(0.01)
    return peak / 1000


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dump")
    parser.add_argument("--runs", type=int, default=11)
    arguments = parser.parse_args()
    dump = os.path.abspath(arguments.dump)
    runs = arguments.runs

    with tempfile.TemporaryDirectory() as work:
        photos = os.path.join(work, "photos")
        os.mkdir(photos)
        first = os.path.join(photos, "kestrel-000.jpg")
        quiet("convert", "-size", "1600x1200", "plasma:fractal", "-seed", "7", first)
        quiet("exiftool", "-q", "-overwrite_original", *TAGS, first)
        for number in range(1, FILES):
            shutil.copy(first, os.path.join(photos, f"kestrel-{number:03}.jpg"))
        files = sorted(os.path.join(photos, name) for name in os.listdir(photos))
        floor = ["exiftool", "-G0:1", "-api", "largefilesupport=1", "-j", *files]
        commands = {
            "floor": floor,
            "auto": [dump, *files],
            "folder": [dump, photos],
            "one": [dump, "--jobs", "1", *files],
            "two": [dump, "--jobs", "2", *files],
        }
        # What two ExifTools can do side by side, each over every other file: --jobs 2's floor.
        halves = [floor[:-len(files)] + files[0::2], floor[:-len(files)] + files[1::2]]
        for command in commands.values():
            seconds(command)  # warm the page cache

        times = {name: [] for name in (*commands, "halves")}
        for _ in range(runs):
            for name, command in commands.items():
                times[name].append(seconds(command))
            times["halves"].append(seconds_side_by_side(halves))
        ratio = lambda a, b: statistics.median(x / y for x, y in zip(times[a], times[b]))
        ms = lambda name: statistics.median(times[name]) * 1000
        cores = os.cpu_count()
        print(f"one exiftool over all {FILES} files       {ms('floor'):7.0f} ms")
        print(f"kestrova-dump FILE... ({cores} cores)      {ms('auto'):7.0f} ms   x{ratio('auto', 'floor'):.3f} of it "
              "(target on 2 cores: 0.70)")
        print(f"kestrova-dump FOLDER                  {ms('folder'):7.0f} ms   x{ratio('folder', 'floor'):.3f} of it "
              "(target on 2 cores: 0.70)")
        print(f"kestrova-dump --jobs 1 FILE...        {ms('one'):7.0f} ms   x{ratio('one', 'floor'):.3f} of it "
              "(target: 1.10)")
        print(f"kestrova-dump --jobs 2 FILE...        {ms('two'):7.0f} ms   {1 / ratio('two', 'floor'):.2f} x faster "
              f"than it (target on 2 cores: 1.6 x)")
        print(f"two exiftools, half the files each    {ms('halves'):7.0f} ms   {1 / ratio('halves', 'floor'):.2f} x faster "
              f"than one: the floor of two ExifTools")

        one = commands["one"]
        one_file_runs = []
        for _ in range(max(1, runs // 4)):
            start = time.perf_counter()
            for path in files:
                seconds([dump, path])
            one_file_runs.append(time.perf_counter() - start)
            times["one"].append(seconds(one))
        pairs = statistics.median(a / b for a, b in zip(one_file_runs, times["one"][-len(one_file_runs):]))
        print(f"{FILES} one-file runs of kestrova-dump    {statistics.median(one_file_runs) * 1000:7.0f} ms   "
              f"kestrova-dump --jobs 1 FILE... is {pairs:.1f} x faster (target: 5 x)")

        stand_in_dir = os.path.join(work, "stand-in")
        os.mkdir(stand_in_dir)
        stand_in = os.path.join(stand_in_dir, "exiftool")
        with open(stand_in, "w", encoding="utf-8") as script:
            script.write(f"#!/bin/sh\n. {shlex.quote(STAND_IN)}\n")
        os.chmod(stand_in, 0o755)
        with open(os.path.join(stand_in_dir, "reply"), "wb") as reply:
            reply.write(subprocess.run(["exiftool", "-G0:1", "-api", "largefilesupport=1", "-j", first],
                                       check=True, capture_output=True).stdout)
        env = dict(os.environ, PATH=stand_in_dir + os.pathsep + os.environ["PATH"])
        names = [f"/nowhere/kestrel-{number:05}.jpg" for number in range(10_000)]
        for count in (100, 1_000, 10_000):
            print(f"memory over {count:6,} files (stand-in exiftool)   {peak_memory_mb([dump, *names[:count]], env):6.1f} MB "
                  "peak (target: flat)")


if __name__ == "__main__":
    sys.exit(main())
