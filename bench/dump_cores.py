#!/usr/bin/env python3
"""kestrova-dump on every processor of the machine: its time beside one bare ExifTool per
processor, each over an equal share of the same files, for 1,390 and 139 files of several
kinds (hard links of a few sample files), and `--jobs 1` beside one bare ExifTool over all of
them. Prints figures, the processor count beside each; passes or fails nothing.

    python3 bench/dump_cores.py KESTROVA_DUMP [--runs N] [--work FOLDER] [--views]
    taskset -c 0,1 python3 bench/dump_cores.py KESTROVA_DUMP     # on two processors

With --views, instead: `kestrova-dump -q --raw --ids` over the 1,390 files, which asks ExifTool
for IDs and raw values (-l -H), beside `kestrova-dump -q` without them and beside one bare
`exiftool -l -H` per processor over an equal share.

The times are medians of the ratios of back-to-back pairs of runs, the two sides taking turns
to go first, so that the neighbours' load, which changes from one minute to the next, weighs on
both alike. Processor time is that of each side with every process it started."""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "e2e"))
from samples import make_samples  # noqa: E402

BARE = ["exiftool", "-G0:1", "-api", "largefilesupport=1", "-j"]
BARE_DETAILED = ["exiftool", "-G0:1", "-api", "largefilesupport=1", "-l", "-H", "-j"]
# Camera-like tags, so that one kind of sample answers with a reply of a real photo's size.
CAMERA_TAGS = ["-Make=Kestrova Optics", "-Model=KV-1 Mark II", "-ExposureTime=1/250", "-FNumber=5.6", "-ISO=200",
               "-FocalLength=85", "-LensModel=85mm F1.8", "-DateTimeOriginal=2026:06:01 06:12:30",
               "-GPSLatitude=52.5163", "-GPSLatitudeRef=N", "-GPSLongitude=13.3777", "-GPSLongitudeRef=E",
               "-XMP-dc:Subject=kestrel", "-XMP-dc:Title=Hover", "-IPTC:Keywords=kestrel", "-IPTC:City=Berlin"]


def quiet(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def sample_kinds(folder):
    """The sample files that ExifTool reads without complaint: a small and a camera-like photo,
    a PNG, a video, a text file and a TIFF; made once in `folder`."""
    kinds = [os.path.join(folder, name)
             for name in ("photo.jpg", "image.png", "clip.mp4", "notes.txt", "camera.jpg", "scan.tif")]
    if os.path.exists(kinds[-1]):
        return kinds
    make_samples(folder)
    camera = kinds[-2]
    quiet("convert", "-size", "1600x1200", "plasma:fractal", "-seed", "7", camera)
    quiet("exiftool", "-q", "-overwrite_original", *CAMERA_TAGS, camera)
    quiet("convert", "-size", "200x150", "gradient:olive-khaki", kinds[-1])
    return kinds


def linked_files(kinds, folder, count):
    """`count` hard links to the kinds in turn, in a folder of their own, in the order of their names."""
    os.mkdir(folder)
    files = []
    for number in range(count):
        kind = kinds[number % len(kinds)]
        path = os.path.join(folder, f"{number:05}-{os.path.basename(kind)}")
        os.link(kind, path)
        files.append(path)
    return files


def run_side(commands):
    """Starts all `commands` at once; the wall time until the last has ended and the processor
    time of all of them with whatever they started and waited for."""
    start = time.perf_counter()
    processes = [subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                 for command in commands]
    cpu = 0.0
    for process in processes:
        _, _, usage = os.wait4(process.pid, 0)
        process.returncode = 0
        cpu += usage.ru_utime + usage.ru_stime
    return time.perf_counter() - start, cpu


def compare(ours, theirs, runs):
    """Runs both sides in turn, each first every other time; per side the median wall and
    processor time, and the median ratio of the pairs' wall times."""
    for side in (ours, theirs):
        run_side(side)  # warm the page cache and ExifTool's files
    times = {"ours": [], "theirs": []}
    for run in range(runs):
        order = (("ours", ours), ("theirs", theirs)) if run % 2 == 0 else (("theirs", theirs), ("ours", ours))
        for name, side in order:
            times[name].append(run_side(side))
    wall = {name: statistics.median(t for t, _ in value) for name, value in times.items()}
    cpu = {name: statistics.median(c for _, c in value) for name, value in times.items()}
    ratio = statistics.median(a[0] / b[0] for a, b in zip(times["ours"], times["theirs"]))
    return wall, cpu, ratio


def shares(files, count):
    """`count` parts of `files` as even as can be, each in its order."""
    size, extra = divmod(len(files), count)
    parts, at = [], 0
    for index in range(count):
        end = at + size + (1 if index < extra else 0)
        parts.append(files[at:end])
        at = end
    return [part for part in parts if part]


def argument_file(path, files):
    with open(path, "w", encoding="utf-8") as arguments:
        arguments.writelines(f"{name}\n" for name in files)
    return path


def load():
    with open("/proc/loadavg", encoding="ascii") as loadavg:
        return " ".join(loadavg.read().split()[:3])


def views(dump, work, kinds, processors, runs):
    """kestrova-dump with IDs and raw values over 1,390 files, beside itself without them and
    beside the bare ExifTools asked for them."""
    folder = os.path.join(work, "files-1390")
    files = (sorted(os.path.join(folder, name) for name in os.listdir(folder)) if os.path.exists(folder)
             else linked_files(kinds, folder, 1390))
    parts = [argument_file(os.path.join(work, f"part-1390-{index}"), part)
             for index, part in enumerate(shares(files, processors))]
    detailed = [[dump, "-q", "--raw", "--ids", *files]]
    wall, cpu, ratio = compare(detailed, [[dump, "-q", *files]], runs)
    print(f" 1390 files, {processors:2} processors: kestrova-dump -q --raw --ids {wall['ours']:6.3f} s "
          f"(cpu {cpu['ours']:6.2f} s), kestrova-dump -q {wall['theirs']:6.3f} s (cpu {cpu['theirs']:6.2f} s): "
          f"x{ratio:.3f}, load {load()}")
    bare = [BARE_DETAILED + ["-@", part] for part in parts]
    wall, cpu, ratio = compare(detailed, bare, runs)
    print(f" 1390 files, {processors:2} processors: kestrova-dump -q --raw --ids {wall['ours']:6.3f} s "
          f"(cpu {cpu['ours']:6.2f} s), {len(bare)} bare exiftools -l -H over equal shares {wall['theirs']:6.3f} s "
          f"(cpu {cpu['theirs']:6.2f} s): x{ratio:.3f}, load {load()}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dump")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--work", help="a folder for the sample files, kept afterwards")
    parser.add_argument("--views", action="store_true", help="IDs and raw values (-l -H) instead")
    arguments = parser.parse_args()
    dump = os.path.abspath(arguments.dump)
    processors = len(os.sched_getaffinity(0))

    with tempfile.TemporaryDirectory() as temporary:
        work = os.path.abspath(arguments.work) if arguments.work else temporary
        os.makedirs(work, exist_ok=True)
        kinds_folder = os.path.join(work, "kinds")
        os.makedirs(kinds_folder, exist_ok=True)
        kinds = sample_kinds(kinds_folder)
        print(f"== {processors} processors, {os.cpu_count()} on the machine, load {load()}; "
              f"{len(kinds)} kinds of sample file, {arguments.runs} runs each")
        if arguments.views:
            views(dump, work, kinds, processors, arguments.runs)
            return 0
        for count, target in ((1390, 1.00), (139, 1.05)):
            folder = os.path.join(work, f"files-{count}")
            if os.path.exists(folder):
                files = sorted(os.path.join(folder, name) for name in os.listdir(folder))
            else:
                files = linked_files(kinds, folder, count)
            parts = [argument_file(os.path.join(work, f"part-{count}-{index}"), part)
                     for index, part in enumerate(shares(files, processors))]
            bare = [BARE + ["-@", part] for part in parts]
            wall, cpu, ratio = compare([[dump, "-q", *files]], bare, arguments.runs)
            print(f"{count:5} files, {processors:2} processors: kestrova-dump -q {wall['ours']:6.3f} s "
                  f"(cpu {cpu['ours']:6.2f} s), {len(bare)} bare exiftools over equal shares {wall['theirs']:6.3f} s "
                  f"(cpu {cpu['theirs']:6.2f} s): x{ratio:.3f} (target at most {target:.2f}), load {load()}")

        files = sorted(os.path.join(work, "files-139", name) for name in os.listdir(os.path.join(work, "files-139")))
        whole = argument_file(os.path.join(work, "all-139"), files)
        wall, cpu, ratio = compare([[dump, "-q", "--jobs", "1", *files]], [BARE + ["-@", whole]], arguments.runs)
        print(f"  139 files, {processors:2} processors: kestrova-dump -q --jobs 1 {wall['ours']:6.3f} s "
              f"(cpu {cpu['ours']:6.2f} s), one bare exiftool over all {wall['theirs']:6.3f} s "
              f"(cpu {cpu['theirs']:6.2f} s): x{ratio:.3f} (target at most 1.00), load {load()}")


if __name__ == "__main__":
    sys.exit(main())
