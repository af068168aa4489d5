"""The NSIS installer under Wine: it installs silently into Program Files with a Start-menu shortcut
and an entry among the installed programs, ExifTool for Windows and the licences come along, the
installed kestrova-dump.exe is a packaged run with that ExifTool, Kestrova is offered under "Open
with" for the files of packaging/file-types and opens one so, and the uninstaller removes all of it
again, leaving the registry's classes as they were."""

import glob
import os
import re
import subprocess
import tempfile
import unittest

import windows_support as support

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrova"
# Wine's user is an administrator, so the installer installs for all users: into the machine's classes.
CLASSES = r"HKLM\Software\Classes"
PROGID = "Kestrova.File"
TITLE = support.package_support.TITLE


def extensions():
    """The extensions of packaging/file-types, each once."""
    with open(os.path.join(support.HERE, "..", "..", "packaging", "file-types"), encoding="utf-8") as f:
        return sorted({"." + line.split()[0] for line in f if line.strip() and not line.startswith("#")})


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

    def registry(self, *command):
        return subprocess.run(["wine", "reg", *command], env=self.wine.env, capture_output=True, timeout=120)

    def classes(self):
        """The registry's classes, of the machine and of the user, as reg exports them."""
        export = os.path.join(self.tmp.name, "classes.reg")
        text = ""
        for root in (CLASSES, r"HKCU\Software\Classes"):
            self.registry("export", root, support.windows_path(export), "/y")
            with open(export, encoding="utf-16") as f:
                text += f.read()
        return text

    def value(self, key, name=None):
        """The value `name` (the default value without) of `key`, or None."""
        query = self.registry("query", key, *(["/v", name] if name else ["/ve"]))
        if query.returncode != 0:
            return None
        match = re.search(r"^\s+\S*\s+REG_\w+\s*(.*)$", query.stdout.decode("utf-8", "replace"), re.MULTILINE)
        return match.group(1).strip() if match else None

    def opens_with_kestrova(self, photo, command):
        """Runs the registered command for `photo` on an X display and returns what the copy button
        copies then."""
        with support.XSession() as session:
            # In the prefix it was installed into, on the display.
            prefix_before = os.environ.get("WINEPREFIX")
            os.environ["WINEPREFIX"] = self.wine.prefix
            try:
                wine = support.Wine(session.display)
            finally:
                if prefix_before is None:
                    del os.environ["WINEPREFIX"]
                else:
                    os.environ["WINEPREFIX"] = prefix_before
            try:
                program, arguments = re.fullmatch(r'"([^"]+)" "%1"', command).groups()[0], [support.windows_path(photo)]
                viewer = subprocess.Popen(["wine", program, *arguments], cwd=self.tmp.name, env=wine.env,
                                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
                self.addCleanup(support.package_support.stop, viewer)
                window = session.wait_for(lambda: session.windows_named(TITLE), f"window '{TITLE}'", timeout=120)[0]
                width, height = session.geometry(window)
                for _ in range(10):
                    session.click(window, width // 2, height - 25)  # the copy button, once the file is open
                    try:
                        return session.wait_for(session.clipboard, "clipboard text", timeout=6)
                    except TimeoutError:
                        pass
                raise TimeoutError("nothing copied")
            finally:
                wine.close()

    def shortcuts(self):
        return glob.glob(os.path.join(self.wine.prefix, "drive_c", "**", "Kestrova.lnk"), recursive=True)

    def test_silent_install_packaged_run_and_uninstall(self):
        installed = os.path.join(self.wine.prefix, "drive_c", "Program Files", "Kestrova")
        self.assertFalse(os.path.exists(installed))
        classes_before = self.classes()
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

        # "Open with": the ProgID that opens a file with the installed program, named by each extension.
        command = self.value(rf"{CLASSES}\{PROGID}\shell\open\command")
        self.assertEqual(command, '"C:\\Program Files\\Kestrova\\kestrova.exe" "%1"')
        self.assertEqual(self.value(rf"{CLASSES}\Applications\kestrova.exe\shell\open\command"), command)
        self.assertIn(".heic", extensions())
        for extension in extensions():
            with self.subTest(extension):
                self.assertEqual(self.value(rf"{CLASSES}\{extension}\OpenWithProgids", PROGID), "")
                self.assertEqual(self.value(rf"{CLASSES}\Applications\kestrova.exe\SupportedTypes", extension), "")
        # Opened so, the photo fills the window, as the Linux program prints it.
        copied = self.opens_with_kestrova(photo, command).encode("utf-8")
        self.assertEqual(support.without_file_system_lines(copied),
                         support.without_file_system_lines(support.host_dump(photo, cwd=unrelated).stdout))

        # The uninstaller runs on from a copy of itself, after the program it was started as has ended.
        uninstall = self.wine.run(os.path.join(installed, "Uninstall.exe"), "/S", cwd=unrelated)
        self.assertEqual(uninstall.returncode, 0)
        support.XSession.wait_for(lambda: not os.path.exists(installed), "the installed folder to go", timeout=60)
        self.assertFalse(self.registered())
        self.assertEqual(self.shortcuts(), [])
        self.assertEqual(self.classes(), classes_before)


if __name__ == "__main__":
    support.main()
