"""The files that only the Linux packages carry: the desktop entry and the AppStream metainfo
validate and name each other, and the manual pages format cleanly and keep up with the programs.
The metainfo and the manual pages are those the build made from packaging/linux/*.in, as the
packages install them."""

import configparser
import gzip
import os
import re
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree

DUMP = MADE = None  # kestrova-dump, and the build's packaging/linux folder
FILE_TYPES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "file-types")
APP_ID = "io.github.kestrova.Kestrova"


def run(*command, env=None, stdin=None):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, env=env, input=stdin)


def offered_mime_types():
    """The MIME types of packaging/file-types, in their order, each once."""
    with open(FILE_TYPES, encoding="utf-8") as listing:
        types = [line.split()[1] for line in listing if line.strip() and not line.startswith("#")]
    return list(dict.fromkeys(types))


def program_version():
    out = run(DUMP, "--version").stdout
    return re.fullmatch(r"kestrova-dump (\S+)\n", out).group(1)


class TestPackageFiles(unittest.TestCase):
    def test_desktop_entry_validates_and_opens_images_and_videos(self):
        path = os.path.join(MADE, f"{APP_ID}.desktop")
        result = run("desktop-file-validate", path)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(path, encoding="utf-8")
        entry = parser["Desktop Entry"]
        # One file at a time, so file managers offer "Open with Kestrova" for these types.
        self.assertEqual(entry["Exec"], "kestrova %f")
        self.assertEqual(entry["MimeType"].split(";"), offered_mime_types() + [""])
        self.assertLessEqual({"image/jpeg", "image/png", "image/tiff", "image/bmp", "image/gif", "image/webp",
                              "image/heif", "image/x-adobe-dng", "image/x-canon-cr2", "image/x-nikon-nef",
                              "video/mp4", "video/quicktime", "video/x-msvideo", "video/x-matroska"},
                             set(offered_mime_types()))
        self.assertEqual(entry["Icon"], APP_ID)

    def test_metainfo_validates_and_describes_this_release(self):
        path = os.path.join(MADE, f"{APP_ID}.metainfo.xml")
        result = run("appstreamcli", "validate", "--no-net", "--strict", path)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        component = ElementTree.parse(path).getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.findtext("launchable"), f"{APP_ID}.desktop")
        self.assertEqual([element.text for element in component.findall("provides/mediatype")], offered_mime_types())
        release = component.find("releases/release")
        self.assertEqual(release.get("version"), program_version())
        self.assertRegex(release.get("date"), r"^\d{4}-\d{2}-\d{2}$")

    def test_manual_pages_format_cleanly_and_name_this_version(self):
        sections = {"kestrova": {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "ENVIRONMENT", "SEE ALSO"},
                    "kestrova-dump": {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES",
                                      "SEE ALSO"}}
        for program, expected_sections in sections.items():
            with self.subTest(program):
                page = self.manual_page(program)
                self.assertRegex(page, rf"^{program.upper()}\(1\) ")
                self.assertRegex(page, rf"\nKestrova {re.escape(program_version())} +\d{{4}}-\d{{2}}-\d{{2}} ")
                self.assertLessEqual(expected_sections, set(re.findall(r"^([A-Z][A-Z ]+)$", page, re.MULTILINE)))

    def test_viewer_manual_page_offers_qt_options_and_points_to_kestrova_dump(self):
        page = self.manual_page("kestrova")
        self.assertIn("kestrova [Qt options]", page)
        # Justified lines spread their blanks, differently as the text before them changes.
        self.assertIn("no options of its own", " ".join(page.split()))
        see_also = page.split("\nSEE ALSO\n", 1)[1]
        self.assertIn("kestrova-dump(1)", see_also)

    def test_dump_manual_page_names_every_option(self):
        page = self.manual_page("kestrova-dump")
        # Every option of the help text is described, as a tag of the OPTIONS section.
        section = page.split("\nOPTIONS\n", 1)[1].split("\nEXIT STATUS\n", 1)[0]
        described = {name for tag in re.findall(r"^ {7}(-[^\s,]*(?:, -[^\s,]*)*)", section, re.MULTILINE)
                     for name in tag.split(", ")}
        offered = set(re.findall(r"^ +(--?[a-z]*) ", run(DUMP, "--help").stdout, re.MULTILINE))
        self.assertIn("--version", offered)
        self.assertLessEqual(offered, described)

    def test_dump_manual_page_says_that_a_value_may_span_lines(self):
        """A line of the output may belong to the value before it, which a file can forge: the page
        says so, and none of its examples picks lines out of the output."""
        page = self.manual_page("kestrova-dump")
        self.assertIn("a value may span lines", " ".join(page.split()))
        examples = page.split("\nEXAMPLES\n", 1)[1].split("\nSEE ALSO\n", 1)[0]
        self.assertNotIn("grep", examples)

    def manual_page(self, program):
        """The page as man shows it, from the compressed file that the packages install; groff and
        man must have nothing to say about it."""
        path = os.path.join(MADE, f"{program}.1.gz")
        with gzip.open(path, "rt", encoding="utf-8") as compressed:
            source = compressed.read()
        groff = run("groff", "-man", "-Tutf8", "-wall", "-z", stdin=source)
        self.assertEqual((groff.returncode, groff.stderr), (0, ""))
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MAN_KEEP_FORMATTING="")
        page = run("man", "--warnings", "-l", path, env=env)
        self.assertEqual((page.returncode, page.stderr), (0, ""))
        return page.stdout


if __name__ == "__main__":
    DUMP, MADE = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
