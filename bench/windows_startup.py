#!/usr/bin/env python3
"""Start-up of the Windows package under Wine, timed from outside on a private Xvfb display with
openbox: the packaged kestrova.exe from its start until its window is shown (after ExifTool's
answer to the probe), beside the package's exiftool.exe -ver alone and kestrova.exe without
ExifTool until its box is shown (Qt's start-up), in turn in every round, in one warm Wine prefix.
Prints figures; passes or fails nothing.

    python3 bench/windows_startup.py build-windows/kestrova-4.0.0-windows-x64.zip [RUNS]
"""

import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "windows"))

import windows_support as support  # noqa: E402  (tests/windows: Wine, the X session)

TITLE = support.package_support.TITLE


def main():
    package, runs = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 11
    with tempfile.TemporaryDirectory() as tmp, support.XSession() as session:
        top = support.unpack_zip(os.path.join(tmp, support.PACKAGE_FOLDER), package)
        wine = support.Wine(session.display)
        try:
            exiftool = os.path.join(top, "bin", "windows", "exiftool.exe")
            viewer = os.path.join(top, "kestrova.exe")

            def exiftool_ver():
                start = time.monotonic()
                result = wine.run(exiftool, "-ver", cwd=tmp)
                if result.returncode != 0:
                    raise SystemExit(f"exiftool.exe -ver failed: {result.stderr!r}")
                return time.monotonic() - start

            def window_shown(title=TITLE):
                session.wait_for(lambda: not session.windows_named(title), "the last window to go")
                start = time.monotonic()
                process = wine.start(viewer, cwd=tmp)
                try:
                    # xdotool takes a few milliseconds a search, little beside seconds.
                    session.wait_for(lambda: session.windows_named(title), f"window '{title}'", timeout=120)
                    return time.monotonic() - start
                finally:
                    support.package_support.stop(process)

            def box_shown():
                # Without ExifTool the probe fails at once: Qt's own start-up under Wine, to its box.
                folder = os.path.join(top, "bin", "windows")
                os.rename(folder, folder + " away")
                try:
                    return window_shown("ExifTool Not Found")
                finally:
                    os.rename(folder + " away", folder)

            measures = [("exiftool.exe -ver", exiftool_ver), ("kestrova.exe to its window shown", window_shown),
                        ("kestrova.exe without ExifTool, to its box", box_shown)]
            for _, measure in measures:  # the first start of each loads what later ones find cached
                measure()
            times = {name: [] for name, _ in measures}
            for i in range(runs):  # each round starts with the next one, so that none always runs first
                for name, measure in measures[i % 3:] + measures[:i % 3]:
                    times[name].append(measure())
        finally:
            wine.close()
    print(f"Windows package under Wine, medians of {runs} alternated runs (min to max):")
    for name, values in times.items():
        print(f"  {name:<42} {statistics.median(values):6.2f} s   ({min(values):.2f} to {max(values):.2f})")
    median = {name: statistics.median(values) for name, values in times.items()}
    floor = max(median["exiftool.exe -ver"], median["kestrova.exe without ExifTool, to its box"])
    margin = median["kestrova.exe to its window shown"] - floor
    print(f"  margin: window - max(exiftool.exe -ver, to the box) = {margin:+.2f} s")


if __name__ == "__main__":
    main()
