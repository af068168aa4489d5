"""The files that only the Linux packages carry: the desktop entry and the AppStream metainfo
validate and name each other, and the manual page formats cleanly and keeps up with the program."""

import configparser
import os
import re
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree

DUMP = None
LINUX = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "linux")
APP_ID = "io.github.kestrova.Kestrova"


def run(*command, env=None):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, env=env)


def program_version():
    out = run(DUMP, "--version").stdout
    return re.fullmatch(r"kestrova-dump (\S+)\n", out).group(1)


class TestPackageFiles(unittest.TestCase):
    def test_desktop_entry_validates_and_starts_the_viewer_without_a_file(self):
        path = os.path.join(LINUX, f"{APP_ID}.desktop")
        result = run("desktop-file-validate", path)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(path, encoding="utf-8")
        entry = parser["Desktop Entry"]
        # The viewer takes no file from its command line, so it offers itself for none.
        self.assertEqual(entry["Exec"], "kestrova")
        self.assertNotIn("MimeType", entry)
        self.assertEqual(entry["Icon"], APP_ID)

    def test_metainfo_validates_and_describes_this_release(self):
        path = os.path.join(LINUX, f"{APP_ID}.metainfo.xml")
        result = run("appstreamcli", "validate", "--no-net", "--strict", path)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        component = ElementTree.parse(path).getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.findtext("launchable"), f"{APP_ID}.desktop")
        self.assertEqual(component.find("releases/release").get("version"), program_version())

    def test_manual_page_formats_cleanly_and_names_every_option(self):
        path = os.path.join(LINUX, "kestrova-dump.1")
        groff = run("groff", "-man", "-Tutf8", "-wall", "-z", path)
        self.assertEqual((groff.returncode, groff.stderr), (0, ""))
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MAN_KEEP_FORMATTING="")
        page = run("man", "--warnings", "-l", path, env=env)
        self.assertEqual((page.returncode, page.stderr), (0, ""))
        self.assertIn(f"Kestrova {program_version()}", page.stdout)
        sections = set(re.findall(r"^([A-Z][A-Z ]+)$", page.stdout, re.MULTILINE))
        self.assertLessEqual({"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES", "SEE ALSO"},
                             sections)
        # Every option of the help text is described, as a tag of the OPTIONS section.
        section = page.stdout.split("\nOPTIONS\n", 1)[1].split("\nEXIT STATUS\n", 1)[0]
        described = {name for tag in re.findall(r"^ {7}(-[^\s,]*(?:, -[^\s,]*)*)", section, re.MULTILINE)
                     for name in tag.split(", ")}
        offered = set(re.findall(r"^ +(--?[a-z]*) ", run(DUMP, "--help").stdout, re.MULTILINE))
        self.assertIn("--version", offered)
        self.assertLessEqual(offered, described)

if __name__ == "__main__":
    DUMP = sys.argv.pop(1)
    unittest.main()
