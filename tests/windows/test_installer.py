"""The NSIS installer under Wine, for all users (/AllUsers) and for the current user alone
(/CurrentUser): it installs silently into Program Files or the user's programs folder with a
Start-menu shortcut and an entry among the installed programs in that scope, ExifTool for Windows
and the licences come along, the installed kestrova-dump.exe is a packaged run with that ExifTool,
Kestrova is offered under "Open with" for the files of packaging/file-types in that scope's classes
and opens one so, and each uninstaller removes exactly what its install added, leaving the other
scope's install and the registry's classes as they were."""

import glob
import os
import re
import subprocess
import tempfile
import unittest

import windows_support as support

UNINSTALL = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrova"
PROGID = "Kestrova.File"
TITLE = support.package_support.TITLE
INSTALLED_FILES = ("kestrova.exe", "kestrova-dump.exe", "kestrova.package", "platforms/qwindows.dll",
                   "bin/windows/exiftool.exe", "bin/windows/exiftool_files/exiftool.pl", "licences/ExifTool.txt",
                   "Uninstall.exe")


def extensions():
    """The extensions of packaging/file-types, each once."""
    with open(os.path.join(support.HERE, "..", "..", "packaging", "file-types"), encoding="utf-8") as f:
        return sorted({"." + line.split()[0] for line in f if line.strip() and not line.startswith("#")})


class TestInstaller(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.wine = support.Wine()
        drive_c = os.path.join(cls.wine.prefix, "drive_c")
        (profile,) = [path for path in glob.glob(os.path.join(drive_c, "users", "*")) if not path.endswith("Public")]
        user = os.path.basename(profile)
        start_menu = os.path.join("Microsoft", "Windows", "Start Menu", "Programs", "Kestrova", "Kestrova.lnk")
        # Each scope: its registry root, its install folder (Linux's path and Windows'), its shortcut.
        cls.scopes = {
            "AllUsers": ("HKLM", os.path.join(drive_c, "Program Files", "Kestrova"), r"C:\Program Files\Kestrova",
                         os.path.join(drive_c, "ProgramData", start_menu)),
            "CurrentUser": ("HKCU", os.path.join(profile, "AppData", "Local", "Programs", "Kestrova"),
                            rf"C:\users\{user}\AppData\Local\Programs\Kestrova",
                            os.path.join(profile, "AppData", "Roaming", start_menu)),
        }

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        cls.tmp.cleanup()

    def registry(self, *command):
        return subprocess.run(["wine", "reg", *command], env=self.wine.env, capture_output=True, timeout=120)

    def export(self, key):
        """`key` and all below it as reg exports it; empty when there is no such key."""
        export = os.path.join(self.tmp.name, "export.reg")
        if self.registry("export", key, support.windows_path(export), "/y").returncode != 0:
            return ""
        with open(export, encoding="utf-16") as f:
            return f.read()

    def user_classes(self):
        """The user's classes. Every account on Windows has the key; Wine's new prefix has not, and
        an install in the user's scope makes it: the bare key counts as none."""
        text = self.export(r"HKCU\Software\Classes")
        bare = r"Windows Registry Editor Version 5\.00\s*\[HKEY_CURRENT_USER\\Software\\Classes\]\s*"
        return "" if re.fullmatch(bare, text) else text

    def classes(self):
        """The registry's classes, of the machine and of the user."""
        return self.export(r"HKLM\Software\Classes") + self.user_classes()

    def shortcuts(self):
        return sorted(glob.glob(os.path.join(self.wine.prefix, "drive_c", "**", "Kestrova.lnk"), recursive=True))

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

    def install(self, scope):
        """Installs silently in `scope` and checks what it added there: the files, the entry among
        the installed programs, the shortcut and "Open with"; the installed programs are a packaged
        run, and "Open with" opens a photo as the Linux program prints it."""
        root, installed, windows_folder, shortcut = self.scopes[scope]
        self.assertFalse(os.path.exists(installed))
        setup = self.wine.run(support.package(".exe"), f"/{scope}", "/S", cwd=self.tmp.name)
        self.assertEqual(setup.returncode, 0)
        for name in INSTALLED_FILES:
            self.assertTrue(os.path.isfile(os.path.join(installed, name)), name)
        self.assertEqual(self.value(rf"{root}\{UNINSTALL}", "UninstallString"), f'"{windows_folder}\\Uninstall.exe"')
        self.assertEqual(self.value(rf"{root}\{UNINSTALL}", "InstallLocation"), windows_folder)
        self.assertTrue(os.path.isfile(shortcut))

        # A packaged run from another folder: the ExifTool of the installed bin\windows.
        photo = support.make_photo(os.path.join(self.tmp.name, support.AWKWARD_NAMES[1]))
        unrelated = os.path.join(self.tmp.name, "unrelated")
        os.makedirs(unrelated, exist_ok=True)
        dump = self.wine.run(os.path.join(installed, "kestrova-dump.exe"), support.windows_path(photo), cwd=unrelated)
        self.assertEqual((dump.returncode, dump.stderr), (0, b""))
        linux = support.without_file_system_lines(support.host_dump(photo, cwd=unrelated).stdout)
        self.assertEqual(support.without_file_system_lines(dump.stdout), linux)

        # "Open with": the ProgID that opens a file with the installed program, named by each
        # extension, in the scope's classes.
        classes = rf"{root}\Software\Classes"
        command = self.value(rf"{classes}\{PROGID}\shell\open\command")
        self.assertEqual(command, f'"{windows_folder}\\kestrova.exe" "%1"')
        self.assertEqual(self.value(rf"{classes}\Applications\kestrova.exe\shell\open\command"), command)
        self.assertIn(".heic", extensions())
        for extension in extensions():
            with self.subTest(scope=scope, extension=extension):
                self.assertEqual(self.value(rf"{classes}\{extension}\OpenWithProgids", PROGID), "")
                self.assertEqual(self.value(rf"{classes}\Applications\kestrova.exe\SupportedTypes", extension), "")
        # Opened so, the photo fills the window, as the Linux program prints it.
        copied = self.opens_with_kestrova(photo, command).encode("utf-8")
        self.assertEqual(support.without_file_system_lines(copied), linux)

    def uninstall(self, scope):
        """Runs the uninstaller of `scope`'s install silently, as the entry among the installed
        programs names it, and waits for it to end: it runs on from a copy of itself, after the
        program it was started as has ended."""
        root, installed, _, shortcut = self.scopes[scope]
        uninstall = self.wine.run(os.path.join(installed, "Uninstall.exe"), "/S", cwd=self.tmp.name)
        self.assertEqual(uninstall.returncode, 0)
        support.XSession.wait_for(lambda: not os.path.exists(installed), "the installed folder to go", timeout=60)
        self.assertEqual(self.export(rf"{root}\{UNINSTALL}"), "")
        self.assertFalse(os.path.exists(shortcut))

    def test_each_scope_installs_and_uninstalls_only_its_own(self):
        machine = r"HKLM\Software"
        machine_before, user_classes_before, classes_before = self.export(machine), self.user_classes(), self.classes()

        # For all users: the machine's registry, Program Files, the common Start menu.
        self.install("AllUsers")
        self.assertEqual(self.user_classes(), user_classes_before)
        self.assertEqual(self.export(rf"HKCU\{UNINSTALL}"), "")
        machine_installed = self.export(machine)

        # Then for the current user as well: the user's registry alone, the user's programs folder
        # and Start menu; the machine's install stays as it was.
        self.install("CurrentUser")
        self.assertEqual(self.export(machine), machine_installed)
        self.assertEqual(self.shortcuts(), sorted(scope[3] for scope in self.scopes.values()))

        # The user's uninstaller, though run by an administrator (Wine's user is one), removes the
        # user's install and nothing of the machine's.
        self.uninstall("CurrentUser")
        self.assertEqual(self.export(machine), machine_installed)
        self.assertEqual(self.user_classes(), user_classes_before)
        for name in INSTALLED_FILES:
            self.assertTrue(os.path.isfile(os.path.join(self.scopes["AllUsers"][1], name)), name)

        self.uninstall("AllUsers")
        self.assertEqual(self.shortcuts(), [])
        self.assertEqual(self.classes(), classes_before)
        self.assertEqual(self.export(machine), machine_before)

    def test_without_a_switch_the_earlier_scope_else_all_users(self):
        """An administrator's /S alone installs for all users, as before the scopes, unless an
        install for the current user is there: then it installs in that scope again."""
        for scope in ("AllUsers", "CurrentUser"):
            with self.subTest(scope):
                if scope == "CurrentUser":
                    self.assertEqual(self.wine.run(support.package(".exe"), "/CurrentUser", "/S",
                                                   cwd=self.tmp.name).returncode, 0)
                setup = self.wine.run(support.package(".exe"), "/S", cwd=self.tmp.name)
                self.assertEqual(setup.returncode, 0)
                root, installed, windows_folder, shortcut = self.scopes[scope]
                self.assertEqual(self.value(rf"{root}\{UNINSTALL}", "InstallLocation"), windows_folder)
                self.assertEqual(self.shortcuts(), [shortcut])
                self.assertTrue(os.path.isfile(os.path.join(installed, "kestrova.exe")))
                self.uninstall(scope)
                self.assertEqual(self.shortcuts(), [])


if __name__ == "__main__":
    support.main()
