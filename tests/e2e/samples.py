"""Sample media made with ImageMagick, ffmpeg and ExifTool, so that the tests need no fixtures."""

import json
import os
import shutil
import struct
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


def canon_maker_notes(place):
    """A Canon maker-note block as its cameras write it: a little-endian IFD whose offsets count
    from the EXIF's TIFF header, where the block begins at `place`."""
    settings = [94, 2, 0, 3, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 3, 0, 0, 1, 0, 26, 105, 24, 1] + [0] * 21
    shot = [68, 0, 160, 0, 0, 0, 0, 0, 3] + [0] * 25
    entries = sorted([(0x0001, 3, settings), (0x0004, 3, shot), (0x0006, 2, b"IMG:EOS 5D JPEG\0"),
                      (0x0007, 2, b"Firmware 1.1.1\0"), (0x0009, 2, b"Kestrova".ljust(32, b"\0")),
                      (0x000C, 4, [1234567]), (0x0010, 4, [0x80000213])])
    data_at = place + 2 + 12 * len(entries) + 4
    table, data = struct.pack("<H", len(entries)), b""
    for tag, kind, values in entries:
        packed = values if kind == 2 else struct.pack("<" + "HL"[kind == 4] * len(values), *values)
        count = len(values)
        if len(packed) <= 4:
            table += struct.pack("<HHL", tag, kind, count) + packed.ljust(4, b"\0")
        else:
            table += struct.pack("<HHLL", tag, kind, count, data_at + len(data))
            data += packed + b"\0" * (len(packed) % 2)
    return table + b"\0\0\0\0" + data


def make_state_samples(directory):
    """Files of the kinds that leave ExifTool's state to the next file it reads and of those that
    take it, each kind once, and a few plain ones; returns their paths by name. Little-endian
    structures leave the byte order, which 13.x's AAC and WavPack readers take; a Canon photo
    and a RealMedia clip (whose reader uses Canon's) leave Canon's Composite tags, which an XMP
    file and a JSON file with tags named as Canon's take; a Panasonic photo with a Four Thirds
    lens loads Olympus's module for its LensType."""
    paths = {name: os.path.join(directory, name) for name in (
        "plain.jpg", "canon.jpg", "panasonic-lens.jpg", "tiff-ii.tif", "song.aac", "mono.aac", "song.wv",
        "song.wav", "clip.rm", "meta.mie", "custom-ns.xmp", "canon-names.json", "notes.txt")}
    run("convert", "-size", "64x48", "gradient:navy-cyan", paths["plain.jpg"])
    block = os.path.join(directory, "block.bin")
    for name, make, model, notes in (("canon.jpg", "Canon", "Canon EOS 5D", canon_maker_notes),
                                     ("panasonic-lens.jpg", "Panasonic", "DMC-G1", panasonic_maker_notes)):
        shutil.copy(paths["plain.jpg"], paths[name])
        for attempt in range(2):  # the second at the place where the first landed
            with open(paths[name], "rb") as photo:
                content = photo.read()
            place = content.find(notes(0)) - content.find(b"Exif\0\0") - 6 if attempt else 0
            with open(block, "wb") as out:
                out.write(notes(place))
            run("exiftool", "-q", "-q", "-overwrite_original", "-ExifByteOrder=II", f"-Make={make}",
                f"-Model={model}", "-FNumber=4", "-ExposureTime=1/125", "-ISO=200", f"-MakerNotes<={block}",
                paths[name])
    os.remove(block)
    run("convert", "-size", "32x24", "gradient:red-yellow", "-define", "tiff:endian=lsb", "-compress", "none",
        paths["tiff-ii.tif"])
    tone = ["-f", "lavfi", "-i", "sine=frequency=440:duration=0.5:sample_rate=44100"]
    for name, arguments in (("song.aac", ["-ac", "2", "-c:a", "aac", "-f", "adts"]),
                            ("mono.aac", ["-ac", "1", "-c:a", "aac", "-f", "adts"]),
                            ("song.wv", ["-c:a", "wavpack"]), ("song.wav", ["-c:a", "pcm_s16le"]),
                            ("clip.rm", ["-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=0.5",
                                         "-c:v", "rv10", "-c:a", "real_144", "-ar", "8000", "-ac", "1"])):
        run("ffmpeg", "-nostdin", "-loglevel", "error", *tone, *arguments, "-fflags", "+bitexact", paths[name])
    run("exiftool", "-q", "-q", "-o", paths["meta.mie"], "-tagsFromFile", paths["canon.jpg"], "-all:all")
    canon_names = {"ContinuousDrive": 0, "SelfTimer": 0, "FocusMode": "AF-S", "DirectoryIndex": 100,
                   "FileIndex": 12, "CanonExposureMode": 1, "EasyMode": 1}
    with open(paths["custom-ns.xmp"], "w", encoding="utf-8") as xmp:
        xmp.write('<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
                  '<rdf:Description rdf:about="" xmlns:cam="http://example.com/ns/cam/1.0/">'
                  + "".join(f"<cam:{name}>{value}</cam:{name}>" for name, value in canon_names.items())
                  + "</rdf:Description></rdf:RDF></x:xmpmeta>\n")
    with open(paths["canon-names.json"], "w", encoding="utf-8") as data:
        json.dump(canon_names, data)
    with open(paths["notes.txt"], "w", encoding="utf-8") as notes:
        notes.write("field notes\n")
    for path in paths.values():
        settle_access_time(path)
    return paths


def panasonic_maker_notes(_):
    """A Panasonic maker-note block of a Lumix G body with a Four Thirds lens of another make: its
    LensTypeMake and LensTypeModel, whose Composite LensType lives in Olympus's part of ExifTool.
    Its offsets count from the block itself, so its place does not matter."""
    entries = [(0x0001, 3, 2), (0x0003, 3, 1), (0x00C4, 3, 0), (0x00C5, 3, 1)]
    return (b"Panasonic\0\0\0" + struct.pack("<H", len(entries))
            + b"".join(struct.pack("<HHLHH", tag, kind, 1, value, 0) for tag, kind, value in entries)
            + b"\0\0\0\0")
