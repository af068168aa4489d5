"""The Windows packages are complete: the .zip holds the programs with everything they load, and
every DLL that a program or plugin imports lies beside the programs or is one of Windows' own."""

import os
import re
import subprocess
import tempfile
import unittest
import zipfile

import windows_support as support

SOURCE_EXIFTOOL = os.path.join(support.HERE, "..", "..", "bin", "windows")

# Windows' own DLLs that the programs, Qt and its plugins import; API sets (api-ms-win-*) are
# Windows' too. A new import of a system DLL is added here once it is known to ship with Windows 10.
SYSTEM_DLLS = {
    "advapi32.dll", "authz.dll", "comdlg32.dll", "d3d11.dll", "d3d9.dll", "dwmapi.dll", "dwrite.dll", "dxgi.dll",
    "gdi32.dll", "imm32.dll", "kernel32.dll", "mpr.dll", "msvcrt.dll", "netapi32.dll", "ole32.dll", "oleaut32.dll",
    "shcore.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "userenv.dll", "uxtheme.dll", "version.dll",
    "winmm.dll", "ws2_32.dll", "wtsapi32.dll",
}

EXPECTED_FILES = {
    "kestrova.exe", "kestrova-dump.exe", "Kestrova.png", "Kestrova.ico", "kestrova.package", "LICENSE.txt",
    "Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "platforms/qwindows.dll", "imageformats/qico.dll",
    "libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll",
}


def files_below(folder):
    return {os.path.relpath(os.path.join(parent, name), folder).replace(os.sep, "/")
            for parent, _, names in os.walk(folder) for name in names}


def exiftool_files(folder):
    """ExifTool's files in a bin/windows folder, as paths below the package's top."""
    return {"bin/windows/" + path for path in files_below(folder)
            if path == "exiftool.exe" or path.startswith("exiftool_files/")} if os.path.isdir(folder) else set()


def imports(objdump, path):
    dump = subprocess.run([objdump, "-p", path], capture_output=True, text=True, check=True, timeout=60).stdout
    return re.findall(r"^\s*DLL Name: (\S+)$", dump, re.MULTILINE)


class TestPackageContents(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.top = support.unpack_zip(cls.tmp.name)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_zip_holds_the_programs_and_all_they_need(self):
        self.assertEqual(os.path.basename(self.top), os.path.basename(support.package(".zip"))[:-len(".zip")])
        # ExifTool comes along when it lies in the working tree's bin/windows (not committed).
        self.assertEqual(files_below(self.top), EXPECTED_FILES | exiftool_files(SOURCE_EXIFTOOL))

    def test_every_imported_dll_is_in_the_package_or_windows(self):
        # Windows looks for a DLL beside the program first; the plugins' imports are found there too.
        beside = {name.lower() for name in os.listdir(self.top) if name.lower().endswith(".dll")}
        for path in sorted(files_below(self.top)):
            if not path.lower().endswith((".exe", ".dll")) or path.startswith("bin/windows/"):
                continue
            for dll in imports(support.ARGS.objdump, os.path.join(self.top, path)):
                with self.subTest(importer=path, dll=dll):
                    name = dll.lower()
                    self.assertTrue(name in beside or name in SYSTEM_DLLS or name.startswith("api-ms-win-"))
        self.assertIn("Qt6Widgets.dll", imports(support.ARGS.objdump, os.path.join(self.top, "kestrova.exe")))

    def test_exiftool_of_the_working_tree_is_installed_under_bin_windows(self):
        # The install rule as CMake generated it, pointed at a made-up ExifTool instead of the
        # working tree's, so that the working tree stays as it is.
        script = os.path.join(support.ARGS.build_dir, "packaging", "cmake_install.cmake")
        with open(script, encoding="utf-8") as f:
            rules = f.read()
        # The working tree's bin/windows, as CMake wrote it into the rule.
        source = re.search(r'"([^"]*/bin/windows)/exiftool\.exe"', rules).group(1)
        made_up = os.path.join(self.tmp.name, "made-up ExifTool")
        os.makedirs(os.path.join(made_up, "exiftool_files", "lib"))
        for name in ("exiftool.exe", "exiftool_files/perl532.dll", "exiftool_files/lib/Image.pm"):
            with open(os.path.join(made_up, name), "w") as f:
                f.write(name)
        copy = os.path.join(self.tmp.name, "cmake_install.cmake")
        with open(copy, "w", encoding="utf-8") as f:
            f.write(rules.replace(source + "/", made_up + "/"))
        prefix = os.path.join(self.tmp.name, "installed")
        subprocess.run(["cmake", f"-DCMAKE_INSTALL_PREFIX={prefix}", "-P", copy], check=True, capture_output=True,
                       timeout=120)
        self.assertEqual(exiftool_files(os.path.join(prefix, "bin", "windows")),
                         {"bin/windows/exiftool.exe", "bin/windows/exiftool_files/perl532.dll",
                          "bin/windows/exiftool_files/lib/Image.pm"})


if __name__ == "__main__":
    support.main()
