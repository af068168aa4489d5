#!/usr/bin/env python3
"""kestrova-dump on one file beside the bare ExifTool it wraps, `exiftool -G0:1 -api
largefilesupport=1 -j FILE`: the two run in turn, each first every other time, so that the
neighbours' load, which changes from one second to the next, weighs on both alike. Prints the
median wall time of each, the median of the pairs' ratios, the processor time of each with
every process it started, and the load before and after. Passes or fails nothing. PROGRAM may
also be one of the yardsticks bare_exiftool_run and bare_exiftool_run_without_qt.

    python3 bench/one_file.py PROGRAM FILE [--runs N] [--warm-up N]"""

import argparse
import os
import statistics
import subprocess
import time

BARE = ["exiftool", "-G0:1", "-api", "largefilesupport=1", "-j"]


def timed(command):
    """The wall time of one run, and the processor time of it and all it waited for."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode not in (0, 1):
        raise SystemExit(f"{command[0]} exited with {process.returncode}")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("file")
    parser.add_argument("--runs", type=int, default=41)
    parser.add_argument("--warm-up", type=int, default=5)
    arguments = parser.parse_args()
    ours, theirs = [arguments.program, arguments.file], BARE + [arguments.file]
    for _ in range(arguments.warm_up):
        timed(ours)
        timed(theirs)
    load_before = os.getloadavg()
    walls = {"ours": [], "theirs": []}
    cpus = {"ours": [], "theirs": []}
    ratios = []
    for run in range(arguments.runs):
        pair = {}
        for side in (("ours", "theirs") if run % 2 == 0 else ("theirs", "ours")):
            wall, cpu = timed(ours if side == "ours" else theirs)
            pair[side] = wall
            walls[side].append(wall)
            cpus[side].append(cpu)
        ratios.append(pair["ours"] / pair["theirs"])
    load_after = os.getloadavg()
    ms = {side: statistics.median(values) * 1000 for side, values in walls.items()}
    cpu = {side: statistics.median(values) * 1000 for side, values in cpus.items()}
    print(f"{os.path.basename(arguments.file)}, {arguments.runs} alternated pairs, {os.cpu_count()} processors, "
          f"load {load_before[0]:.2f} before, {load_after[0]:.2f} after")
    print(f"  {os.path.basename(arguments.program)} {ms['ours']:7.2f} ms (processor {cpu['ours']:6.2f} ms)   "
          f"exiftool {ms['theirs']:7.2f} ms (processor {cpu['theirs']:6.2f} ms)")
    print(f"  median of the pairs' ratios x{statistics.median(ratios):.3f}; ratio of the medians "
          f"x{ms['ours'] / ms['theirs']:.3f}; {ms['ours'] - ms['theirs']:+.2f} ms")


if __name__ == "__main__":
    main()
