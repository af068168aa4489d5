"""Sample media made with ImageMagick, ffmpeg and ExifTool, so that the tests need no fixtures."""

import os
import subprocess
import time

LONG_DESCRIPTION = "A kestrel hovering over the meadow, " * 8  # well over 200 characters
ARTIST = "Zoë Ångström"
TITLE = "東京 tower at dusk"


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_samples(directory):
    """Writes the samples into `directory` and returns their paths by name."""
    paths = {name: os.path.join(directory, name) for name in
             ("photo.jpg", "image.png", "clip.mp4", "notes.txt", "empty.dat", "missing.jpg")}
    run("convert", "-size", "320x240", "gradient:navy-cyan", paths["photo.jpg"])
    run("exiftool", "-q", "-overwrite_original", "-charset", "utf8",
        "-Make=Kestrova Optics", "-Model=KV-1", f"-Artist={ARTIST}", "-ExposureTime=1/60", "-FNumber=2.8",
        "-GPSLatitude=52.5163", "-GPSLatitudeRef=N", "-GPSLongitude=13.3777", "-GPSLongitudeRef=E",
        "-XMP-dc:Subject=kestrel", "-XMP-dc:Subject=meadow", f"-XMP-dc:Description={LONG_DESCRIPTION}",
        f"-XMP-dc:Title={TITLE}", paths["photo.jpg"])
    run("convert", "-size", "16x16", "xc:red", paths["image.png"])
    run("ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=teal:s=64x64:d=1", "-pix_fmt", "yuv420p",
        paths["clip.mp4"])
    with open(paths["notes.txt"], "w", encoding="utf-8") as notes:
        notes.write("field notes\nkestrel seen at noon\n")
    open(paths["empty.dat"], "wb").close()
    for path in paths.values():
        settle_access_time(path)
    return paths


# 419 characters, its last word far beyond the cut of 200.
CAPTION = "A kestrel hovering over the meadow, " * 11 + "by the road to kandahar"
# Where the photo of make_caption_photo was taken, as ExifTool gives it in decimal degrees.
POSITION = "43.785594 11.234619"


def make_caption_photo(path):
    """A photo with CAPTION as its description, taken at POSITION, turned 90 degrees (the
    orientation's raw value 6)."""
    run("convert", "-size", "64x48", "gradient:navy-cyan", path)
    latitude, longitude = POSITION.split()
    run("exiftool", "-q", "-overwrite_original", "-Make=Kestrova Optics", "-Orientation#=6",
        f"-XMP-dc:Description={CAPTION}", f"-GPSLatitude={latitude}", "-GPSLatitudeRef=N",
        f"-GPSLongitude={longitude}", "-GPSLongitudeRef=E", path)
    settle_access_time(path)
    return path


def settle_access_time(path):
    """Puts the access time ahead, so that reading the file (relatime) leaves it, and every
    ExifTool run shows the same FileAccessDate."""
    if os.path.exists(path):
        os.utime(path, (time.time() + 3600, os.stat(path).st_mtime))


def make_shoot(directory, isos):
    """Writes one photo a value of `isos` into `directory`, with that ISO, named as a camera
    names a shoot (kestrel_1.jpg, kestrel_2.jpg, ... in natural order), beside a file of another
    type; returns the photos' paths in that order."""
    paths = []
    for number, iso in enumerate(isos, start=1):
        path = os.path.join(directory, f"kestrel_{number}.jpg")
        run("convert", "-size", "64x48", f"xc:gray{number * 7 % 100}", path)
        run("exiftool", "-q", "-overwrite_original", "-Make=Kestrova Optics", f"-ISO={iso}", path)
        settle_access_time(path)
        paths.append(path)
    with open(os.path.join(directory, "notes.txt"), "w", encoding="utf-8") as notes:
        notes.write("not a photo\n")
    return paths
