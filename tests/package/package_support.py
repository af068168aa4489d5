"""Shared by the package tests: building packages with CPack from the build tree, looking at the
viewer's window on the X display, and a stand-in ExifTool that records that it ran."""

import os
import shutil
import stat
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import samples  # noqa: E402  (tests/e2e)
from x_session import WINDOW_TITLE, XSession  # noqa: E402,F401  (tests/e2e)

TITLE = WINDOW_TITLE
ACCENT = (0x00, 0xBC, 0xD4)  # the cyan of the logo's wings and of the buttons


def run_cpack(build_dir, generator, output_dir):
    """Builds one package of the build tree into `output_dir` and returns its path. The build tree
    keeps what it had: CPack's staging goes to `output_dir`, and the install manifest, which
    CPack's install step writes into the build tree, is put back."""
    manifest = os.path.join(build_dir, "install_manifest.txt")
    saved = None
    if os.path.exists(manifest):
        with open(manifest, "rb") as f:
            saved = f.read()
    try:
        result = subprocess.run(["cpack", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-G", generator,
                                 "-B", output_dir], cwd=output_dir, capture_output=True, text=True, timeout=600)
    finally:
        if saved is None:
            if os.path.exists(manifest):
                os.remove(manifest)
        else:
            with open(manifest, "wb") as f:
                f.write(saved)
    if result.returncode != 0:
        raise AssertionError(f"cpack -G {generator} failed:\n{result.stdout}\n{result.stderr}")
    suffix = {"DEB": ".deb", "TGZ": ".tar.gz"}[generator]
    packages = [name for name in os.listdir(output_dir) if name.endswith(suffix)]
    if len(packages) != 1:
        raise AssertionError(f"cpack -G {generator} made {packages} in {output_dir}")
    return os.path.join(output_dir, packages[0])


def stand_in_exiftool(directory, marker):
    """Writes `directory`/exiftool, which notes each run in `marker`, a line of its arguments, and
    hands over to the real ExifTool, so that a program that runs "exiftool" from PATH is seen to
    use it."""
    real = shutil.which("exiftool")
    if real is None:
        raise AssertionError("no exiftool on PATH")
    path = os.path.join(directory, "exiftool")
    with open(path, "w", encoding="utf-8") as script:
        script.write(f"#!/bin/sh\necho \"$*\" >> '{marker}'\nexec '{real}' \"$@\"\n")
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    return path


def read_ppm(data):
    """(width, height, rows of (r, g, b) pixels) from a binary PPM with 8-bit samples."""
    fields, position = [], 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(f"not an 8-bit binary PPM: {fields}")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[position + 1:position + 1 + width * height * 3]
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]
    return width, height, rows


def is_accent(pixel, tolerance=40):
    return all(abs(channel - accent) <= tolerance for channel, accent in zip(pixel, ACCENT))


def header_accent_pixels(session, window, scratch_dir):
    """The number of accent-cyan pixels above the "Select Image or Video" button, where the logo
    sits beside the title; None while the window is not painted yet. The button is the first row
    with a long run of accent colour (the logo is 80 pixels wide)."""
    shot = os.path.join(scratch_dir, f"window-{window}.png")
    session.tool("import", "-window", window, shot, check=True)
    data = subprocess.run(["convert", shot, "-crop", "10000x300+0+0", "+repage", "-depth", "8", "ppm:-"], capture_output=True, check=True,
                          timeout=30).stdout
    _, _, rows = read_ppm(data)
    for y, row in enumerate(rows):
        if sum(map(is_accent, row)) >= 150:
            return sum(is_accent(pixel) for above in rows[:y] for pixel in above)
    return None


def painted_header_accent_pixels(session, window, scratch_dir):
    """header_accent_pixels once the window is painted."""
    counts = []

    def measured():
        count = header_accent_pixels(session, window, scratch_dir)
        if count is not None:
            counts.append(count)
        return count is not None

    session.wait_for(measured, "painted window")
    return counts[-1]


def window_icon_accent_pixels(session, window):
    """The number of accent-cyan pixels in the window's icons for the window manager
    (_NET_WM_ICON: width, height and ARGB pixels, for each size). Openbox puts its own grey
    icon on a window that has none, so "no icon of ours" has no cyan."""
    out = session.tool("xprop", "-id", window, "-f", "_NET_WM_ICON", "32c", " = $0+\n", "_NET_WM_ICON")
    if " = " not in out:
        return 0
    values = [int(value) for value in out.split(" = ", 1)[1].split(",") if value.strip()]
    count, position = 0, 0
    while position + 2 <= len(values):
        width, height = values[position], values[position + 1]
        for argb in values[position + 2:position + 2 + width * height]:
            if argb >> 24 == 0xFF and is_accent(((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF)):
                count += 1
        position += 2 + width * height
    return count


def start_viewer(session, program, cwd, env=None):
    return subprocess.Popen([program], cwd=cwd, env=env or session.env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)


def stop(process):
    """Ends the process if it still runs; returns its (standard output, standard error)."""
    if process.poll() is None:
        process.kill()
    return process.communicate()
