"""The NSIS installer under Wine: it installs silently into Program Files with a Start-menu shortcut
and an entry among the installed programs, ExifTool for Windows and the licences come along, the
installed kestrova-dump.exe is a packaged run with that ExifTool, and the uninstaller removes all of
it again."""

import glob
import os
import subprocess
import tempfile
import unittest

import windows_support as support

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrova"


class TestInstaller(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.wine = support.Wine()

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        cls.tmp.cleanup()

    def registered(self):
        query = subprocess.run(["wine", "reg", "query", UNINSTALL_KEY], env=self.wine.env, capture_output=True,
                               text=True, timeout=60)
        return query.returncode == 0 and "Uninstall.exe" in query.stdout

    def shortcuts(self):
        return glob.glob(os.path.join(self.wine.prefix, "drive_c", "**", "Kestrova.lnk"), recursive=True)

    def test_silent_install_packaged_run_and_uninstall(self):
        installed = os.path.join(self.wine.prefix, "drive_c", "Program Files", "Kestrova")
        self.assertFalse(os.path.exists(installed))
        setup = self.wine.run(support.package(".exe"), "/S", cwd=self.tmp.name)
        self.assertEqual(setup.returncode, 0)
        for name in ("kestrova.exe", "kestrova-dump.exe", "kestrova.package", "platforms/qwindows.dll",
                     "bin/windows/exiftool.exe", "bin/windows/exiftool_files/exiftool.pl", "licences/ExifTool.txt",
                     "Uninstall.exe"):
            self.assertTrue(os.path.isfile(os.path.join(installed, name)), name)
        self.assertTrue(self.registered())
        self.assertEqual(len(self.shortcuts()), 1)

        # A packaged run from another folder: the ExifTool of the installed bin\windows.
        photo = support.make_photo(os.path.join(self.tmp.name, support.AWKWARD_NAMES[1]))
        unrelated = os.path.join(self.tmp.name, "unrelated")
        os.mkdir(unrelated)
        dump = self.wine.run(os.path.join(installed, "kestrova-dump.exe"), support.windows_path(photo), cwd=unrelated)
        self.assertEqual((dump.returncode, dump.stderr), (0, b""))
        self.assertEqual(support.without_file_system_lines(dump.stdout),
                         support.without_file_system_lines(support.host_dump(photo, cwd=unrelated).stdout))

        # The uninstaller runs on from a copy of itself, after the program it was started as has ended.
        uninstall = self.wine.run(os.path.join(installed, "Uninstall.exe"), "/S", cwd=unrelated)
        self.assertEqual(uninstall.returncode, 0)
        support.XSession.wait_for(lambda: not os.path.exists(installed), "the installed folder to go", timeout=60)
        self.assertFalse(self.registered())
        self.assertEqual(self.shortcuts(), [])


if __name__ == "__main__":
    support.main()
