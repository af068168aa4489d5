"""kestrova-dump end to end with the real ExifTool on sample files made here."""

import os
import subprocess
import sys
import tempfile
import unittest

import samples

DUMP = None


def dump(*arguments, cwd=None):
    result = subprocess.run([DUMP, *arguments], capture_output=True, cwd=cwd, timeout=60)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def blocks(text):
    """The clipboard text as {heading: [lines]} and the headings in order."""
    order, content = [], {}
    for block in text.split("\n\n"):
        lines = block.rstrip("\n").split("\n")
        heading = lines[0].removeprefix("--- ").removesuffix(" ---")
        order.append(heading)
        content[heading] = lines[1:]
    return order, content


def sort_key(ns):
    lower = ns.lower()
    if lower.startswith("file"):
        return (0, lower)
    if any(word in lower for word in ("gps", "location", "latitude", "longitude")):
        return (1, lower)
    return (2, lower)


class TestDump(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.paths = samples.make_samples(cls.tmp.name)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_photo(self):
        status, out, err = dump(self.paths["photo.jpg"])
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.endswith("\n") and not out.endswith("\n\n"))
        order, content = blocks(out)
        self.assertEqual(order[0], "File")
        self.assertEqual(order, sorted(order, key=sort_key))
        self.assertNotIn("ExifTool", order)
        self.assertIn(f"IFD0:Artist: {samples.ARTIST}", content["EXIF"])
        self.assertIn("GPS:GPSLatitudeRef: North", content["EXIF"])
        self.assertIn("XMP-dc:Subject: ['kestrel', 'meadow']", content["XMP"])
        self.assertIn(f"XMP-dc:Title: {samples.TITLE}", content["XMP"])
        self.assertIn("XMP-dc:Description: " + samples.LONG_DESCRIPTION[:200] + " ... [truncated]", content["XMP"])
        self.assertIn(f"SourceFile: {self.paths['photo.jpg']}", content["General"])
        for lines in content.values():
            self.assertEqual(lines, sorted(lines, key=lambda line: line.split(": ", 1)[0].encode()))

    def test_other_files(self):
        cases = {"image.png": ("PNG", "ImageWidth: 16"), "clip.mp4": ("QuickTime", "Track1:ImageWidth: 64"),
                 "notes.txt": ("File", "FileType: TXT"), "empty.dat": ("File", "System:FileSize: 0 bytes")}
        for name, (namespace, line) in cases.items():
            with self.subTest(name):
                status, out, _ = dump(self.paths[name])
                self.assertEqual(status, 0)
                order, content = blocks(out)
                self.assertIn(line, content[namespace])
                self.assertNotIn("ExifTool", order)

    def test_missing_file(self):
        status, out, _ = dump(self.paths["missing.jpg"])
        self.assertEqual(status, 1)
        self.assertEqual(out, "--- Failed to extract metadata: ExifTool gave no reply (File not found - "
                         + self.paths["missing.jpg"] + ") ---\n")

    def test_files_one_after_another(self):
        names = ("image.png", "missing.jpg", "notes.txt")
        expected = "".join(dump(self.paths[name])[1] for name in names)
        status, out, _ = dump(*(self.paths[name] for name in names))
        self.assertEqual((status, out), (1, expected))

    def test_relative_path_with_leading_dash(self):
        os.link(self.paths["image.png"], os.path.join(self.tmp.name, "-dash.png"))
        samples.settle_access_time(os.path.join(self.tmp.name, "-dash.png"))
        status, out, _ = dump("--", "-dash.png", cwd=self.tmp.name)
        self.assertEqual(status, 0)
        self.assertIn("SourceFile: ./-dash.png", blocks(out)[1]["General"])

    def test_usage(self):
        status, out, err = dump()
        self.assertEqual((status, out), (2, ""))
        self.assertEqual(err, "usage: kestrova-dump [--help] [--version] [--] FILE...\n")
        status, out, err = dump("--bogus")
        self.assertEqual((status, out), (2, ""))
        self.assertEqual(err.count("\n"), 2)
        status, out, _ = dump("--help")
        self.assertEqual(status, 0)
        self.assertTrue(out.startswith("usage: kestrova-dump"))
        status, out, _ = dump("--version")
        self.assertEqual(status, 0)
        self.assertRegex(out, r"^kestrova-dump \d+\.\d+\.\d+\n$")

    def test_without_exiftool(self):
        env = dict(os.environ, PATH=self.tmp.name)
        result = subprocess.run([DUMP, self.paths["image.png"]], capture_output=True, env=env, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.decode(), "--- Failed to extract metadata: could not start 'exiftool': "
                         "no such program on the search path (PATH) ---\n")


if __name__ == "__main__":
    DUMP = sys.argv.pop(1)
    unittest.main()
