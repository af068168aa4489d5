"""The Windows packages are complete: the .zip holds the programs with everything they load, ExifTool
for Windows beside its exiftool_files and the licence texts of ExifTool and its Perl, and every DLL
that a program or plugin imports lies beside the programs or is one of Windows' own. The build
takes ExifTool from where a person points it, else from the working tree, else the pinned one."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile

import windows_support as support

REPO = os.path.join(support.HERE, "..", "..")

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
    "exiftool_fresh_state.config", "Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "platforms/qwindows.dll", "imageformats/qico.dll",
    "libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll",
}

# The licence texts that come with ExifTool, and a line that each of them holds.
LICENCES = {
    "licences/ExifTool.txt": "the same terms as Perl itself",
    "licences/Perl-Artistic.txt": "The \"Artistic License\"",
    "licences/Perl-Copying.txt": "GNU GENERAL PUBLIC LICENSE",
    "licences/Licenses_Strawberry_Perl.zip": None,
    "licences/ExifTool-for-Windows-readme.txt": "Strawberry Perl",
    "licences/ExifTool-for-Windows-LICENSE.txt": None,
}


# The licences of the code that each DLL shipped holds, beyond Kestrova's LICENSE.txt, and a line
# that each file holds: a DLL that is not named here, or one whose licence is missing, fails.
QT_LICENCES = {"licences/Qt-LGPL-3.0.txt": "GNU LESSER GENERAL PUBLIC LICENSE",
               "licences/GPL-3.0.txt": "GNU GENERAL PUBLIC LICENSE"}
DLL_LICENCES = {
    "Qt6Core.dll": {**QT_LICENCES, "licences/Qt-third-party-notices.txt": "PCRE2 (in Qt6Core.dll)"},
    "Qt6Gui.dll": {**QT_LICENCES, "licences/Qt-third-party-notices.txt": "Freetype 2 (in Qt6Gui.dll)"},
    "Qt6Widgets.dll": QT_LICENCES,
    "platforms/qwindows.dll": QT_LICENCES,
    "imageformats/qico.dll": QT_LICENCES,
    "libstdc++-6.dll": {"licences/gcc-mingw-w64-x86-64-posix-runtime.txt": "GCC RUNTIME LIBRARY EXCEPTION",
                        "licences/GPL-3.0.txt": "GNU GENERAL PUBLIC LICENSE"},
    "libgcc_s_seh-1.dll": {"licences/gcc-mingw-w64-x86-64-posix-runtime.txt": "GCC RUNTIME LIBRARY EXCEPTION",
                           "licences/GPL-3.0.txt": "GNU GENERAL PUBLIC LICENSE"},
    "libwinpthread-1.dll": {"licences/mingw-w64-x86-64-dev.txt": "mingw-w64-libraries/winpthreads/*"},
}
# licences/README.txt names each component, its version and where its source lies.
README_LINES = ("Qt 6.4.2 (Qt6Core.dll", "qt6-base_6.4.2+dfsg.orig.tar.xz",
                "4f14b89a9463a540fd84a6718b8519a2297119b454ef547721015a9e9019ae9e", "scripts/build-qt-windows.sh",
                "gcc-mingw-w64-x86-64-posix-runtime.txt: Debian's gcc-mingw-w64-x86-64-posix-runtime 12.",
                "mingw-w64-x86-64-dev.txt: Debian's mingw-w64-x86-64-dev 10.", "snapshot.debian.org",
                "exiftool-vendored.exe 13.64.0")


def files_below(folder):
    return {os.path.relpath(os.path.join(parent, name), folder).replace(os.sep, "/")
            for parent, _, names in os.walk(folder) for name in names}


def installed_exiftool(folder):
    """The files that ExifTool for Windows in `folder` becomes in the package."""
    return {"bin/windows/exiftool.exe" if path in ("exiftool.exe", "exiftool(-k).exe") else "bin/windows/" + path
            for path in files_below(folder)
            if path in ("exiftool.exe", "exiftool(-k).exe") or path.startswith("exiftool_files/")}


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

    def test_zip_holds_the_programs_exiftool_and_licences(self):
        self.assertEqual(os.path.basename(self.top), os.path.basename(support.package(".zip"))[:-len(".zip")])
        self.assertEqual(files_below(self.top),
                         EXPECTED_FILES | installed_exiftool(support.ARGS.exiftool) | set(LICENCES)
                         | {path for licences in DLL_LICENCES.values() for path in licences} | {"licences/README.txt"})
        for path, line in LICENCES.items():
            if line:
                with self.subTest(path), open(os.path.join(self.top, path), encoding="utf-8") as f:
                    self.assertIn(line, f.read())

    def test_every_dll_shipped_comes_with_its_licences(self):
        shipped = {path for path in files_below(self.top)
                   if path.lower().endswith(".dll") and not path.startswith("bin/windows/")}
        self.assertEqual(shipped, set(DLL_LICENCES))
        for dll, licences in DLL_LICENCES.items():
            for path, line in licences.items():
                with self.subTest(dll=dll, licence=path), open(os.path.join(self.top, path), encoding="utf-8") as f:
                    self.assertIn(line, f.read())
        with open(os.path.join(self.top, "licences", "README.txt"), encoding="utf-8") as f:
            readme = f.read()
        for line in README_LINES:
            self.assertIn(line, readme)

    def test_the_installer_shows_kestrovas_licence(self):
        script = os.path.join(support.ARGS.build_dir, "_CPack_Packages", "win64", "NSIS", "project.nsi")
        with open(script, encoding="utf-8", errors="replace") as f:
            pages = re.findall(r'^\s*!insertmacro MUI_PAGE_LICENSE "(.*)"$', f.read(), re.MULTILINE)
        self.assertEqual([os.path.basename(page) for page in pages], ["LICENSE"])
        with open(pages[0], encoding="utf-8") as shown, open(os.path.join(REPO, "LICENSE"), encoding="utf-8") as own:
            self.assertEqual(shown.read(), own.read())

    def test_exiftool_runs_and_is_the_version_of_the_linux_reference(self):
        wine = support.Wine()
        self.addCleanup(wine.close)
        result = wine.run(os.path.join(self.top, "bin", "windows", "exiftool.exe"), "-ver", cwd=self.tmp.name)
        self.assertEqual((result.returncode, result.stdout), (0, support.host_exiftool("-ver").replace(b"\n", b"\r\n")))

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


def make_up_exiftool(folder, executable, with_licences=True):
    """A made-up ExifTool for Windows in `folder`: the executable named `executable` and
    exiftool_files, with the licence texts where ExifTool keeps them."""
    files = os.path.join(folder, "exiftool_files")
    os.makedirs(os.path.join(files, "lib", "Image"))
    texts = {executable: "made-up exe", "exiftool_files/perl532.dll": "made-up dll",
             "exiftool_files/lib/Image/ExifTool.pm": "package Image::ExifTool;"}
    if with_licences:
        texts.update({"exiftool_files/windows_exiftool.txt":
                      "NAME\n    exiftool\n\nAUTHOR\n    Made up.\n\n    Under the same terms as Perl itself.\n\n"
                      "SEE ALSO\n    Image::ExifTool\n",
                      "exiftool_files/readme_windows.txt": "Made up with Strawberry Perl.\n",
                      "exiftool_files/LICENSE": "Made-up licence\n"})
        with zipfile.ZipFile(os.path.join(files, "Licenses_Strawberry_Perl.zip"), "w") as archive:
            archive.writestr("perl/Artistic", "The \"Artistic License\"\n")
            archive.writestr("perl/Copying", "GNU GENERAL PUBLIC LICENSE\n")
            archive.writestr("libpng/LICENSE", "libpng\n")
    for path, text in texts.items():
        with open(os.path.join(folder, path), "w", encoding="utf-8") as f:
            f.write(text)
    return folder


class TestExifToolChoice(unittest.TestCase):
    """scripts/windows-exiftool.sh and the install rules of cmake/windows_exiftool.cmake, in a copy
    of the scripts, so that the working tree's bin/windows stays as it is."""

    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.tmp = tmp.name
        self.repo = os.path.join(self.tmp, "repo ü")
        for path in ("scripts/windows-exiftool.sh", "scripts/fetch-exiftool.sh", "packaging/exiftool/pins"):
            os.makedirs(os.path.dirname(os.path.join(self.repo, path)), exist_ok=True)
            shutil.copy(os.path.join(REPO, path), os.path.join(self.repo, path))
        os.makedirs(os.path.join(self.repo, "bin", "windows"))

    def choose(self, given, deps):
        env = dict(os.environ)
        env.pop("KESTROVA_EXIFTOOL_WINDOWS", None)
        if given:
            env["KESTROVA_EXIFTOOL_WINDOWS"] = given
        result = subprocess.run(["bash", os.path.join(self.repo, "scripts", "windows-exiftool.sh"), deps], env=env,
                                capture_output=True, text=True, timeout=600)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.strip()

    def install(self, folder):
        """Installs the made-up ExifTool in `folder` as the package's rules do; returns the CMake
        run and the installed files."""
        project = os.path.join(self.tmp, "project")
        os.makedirs(project, exist_ok=True)
        with open(os.path.join(project, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.25)\nproject(made_up NONE)\n"
                    "include(\"${KESTROVA}/cmake/windows_exiftool.cmake\")\n"
                    "kestrova_install_windows_exiftool(\"${EXIFTOOL}\" bin/windows licences)\n")
        build, prefix = os.path.join(project, "build"), os.path.join(self.tmp, "installed")
        shutil.rmtree(build, ignore_errors=True)
        shutil.rmtree(prefix, ignore_errors=True)
        configure = subprocess.run(["cmake", "-S", project, "-B", build, f"-DKESTROVA={os.path.abspath(REPO)}",
                                    f"-DEXIFTOOL={folder}"], capture_output=True, text=True, timeout=120)
        if configure.returncode == 0:
            subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, capture_output=True,
                           timeout=120)
        return configure, files_below(prefix) if os.path.isdir(prefix) else set()

    def test_the_first_found_of_variable_working_tree_and_pinned_package(self):
        # ExifTool's own zip holds one folder of its name.
        make_up_exiftool(os.path.join(self.tmp, "zipped", "exiftool-99.01_64"), "exiftool(-k).exe")
        own_zip = shutil.make_archive(os.path.join(self.tmp, "exiftool-99.01_64"), "zip",
                                      os.path.join(self.tmp, "zipped"), "exiftool-99.01_64")
        folder = make_up_exiftool(os.path.join(self.tmp, "folder ü"), "exiftool(-k).exe")
        deps = os.path.join(self.tmp, "deps")
        with open(os.path.join(REPO, "packaging", "exiftool", "pins"), encoding="utf-8") as f:
            version = re.search(r"^exiftool-vendored\.exe (\S+) ", f.read(), re.MULTILINE).group(1)
        pinned_deps = os.path.join(support.ARGS.build_dir, "_deps")  # fetched there by the build already
        pinned = os.path.join(pinned_deps, f"exiftool-vendored.exe-{version}", "package", "bin")
        working_tree = os.path.join(self.repo, "bin", "windows")
        cases = [  # (what KESTROVA_EXIFTOOL_WINDOWS names, ExifTool in bin/windows, where it lands, taken)
            ("ExifTool's own zip", own_zip, True, deps, os.path.join(deps, "exiftool-zip", "exiftool-99.01_64")),
            ("a folder", folder, False, deps, folder),
            ("the working tree's", None, True, deps, working_tree),
            ("the pinned package", None, False, pinned_deps, pinned),
        ]
        for case, given, in_working_tree, where, taken in cases:
            with self.subTest(case):
                shutil.rmtree(working_tree)
                os.makedirs(working_tree)
                if in_working_tree:
                    make_up_exiftool(working_tree, "exiftool.exe")
                self.assertEqual(self.choose(given, where), taken)

    def test_install_renames_the_executable_and_carries_the_licences(self):
        for executable in ("exiftool.exe", "exiftool(-k).exe"):
            with self.subTest(executable):
                folder = make_up_exiftool(os.path.join(self.tmp, "made up " + executable), executable)
                configure, installed = self.install(folder)
                self.assertEqual(configure.returncode, 0, configure.stderr)
                self.assertEqual(installed, installed_exiftool(folder) | set(LICENCES))
                with open(os.path.join(self.tmp, "installed", "licences", "ExifTool.txt"), encoding="utf-8") as f:
                    self.assertIn("    Made up.\n\n    Under the same terms as Perl itself.\n", f.read())

    def test_exiftool_without_its_licence_texts_is_refused(self):
        configure, installed = self.install(make_up_exiftool(os.path.join(self.tmp, "bare"), "exiftool.exe",
                                                             with_licences=False))
        self.assertNotEqual(configure.returncode, 0)
        self.assertIn("licence text", configure.stderr)
        self.assertEqual(installed, set())


if __name__ == "__main__":
    support.main()
