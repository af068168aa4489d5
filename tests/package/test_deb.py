"""The .deb that CPack builds: its control fields and files, its changelog and copyright, and
what Debian's lintian says of it (TestDebContents); and, installed with apt-get, the programs
under /usr: a packaged run from any working directory, with its logo and icon, running the
exiftool found on PATH (TestDebInstalled). The package is removed again whatever happens.

    test_deb.py BUILD_DIR TestDebContents|TestDebInstalled

Installing changes the system, so TestDebInstalled runs only when asked, with the environment
variable KESTROVA_TEST_INSTALLS_PACKAGES=1 (scripts/test.sh sets it), and as root or with sudo
without a password; otherwise it is skipped, and says why."""

import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

import package_support as support

BUILD_DIR = None
SKIP = 77  # the tests' SKIP_RETURN_CODE in CMake
LICENSE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "LICENSE")
ROOT_NOTE = "running with root privileges is not recommended!"  # lintian's, on standard error


def privileged():
    """The command prefix that runs apt-get as root, or None."""
    if os.geteuid() == 0:
        return []
    if shutil.which("sudo") and subprocess.run(["sudo", "-n", "true"], capture_output=True).returncode == 0:
        return ["sudo", "-n"]
    return None


def installed(package):
    status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package], capture_output=True, text=True)
    return status.returncode == 0 and status.stdout.endswith(" installed")


class DebTest(unittest.TestCase):
    """Builds the .deb once for the tests of a class."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        packages = os.path.join(cls.tmp.name, "packages")
        os.mkdir(packages)
        cls.deb = support.run_cpack(BUILD_DIR, "DEB", packages)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def directory(self, name):
        path = os.path.join(self.tmp.name, name)
        os.makedirs(path)
        return path

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], capture_output=True, text=True,
                              check=True).stdout.strip()


class TestDebContents(DebTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        listing = subprocess.run(["dpkg-deb", "--fsys-tarfile", cls.deb], capture_output=True, check=True).stdout
        cls.files = tarfile.open(fileobj=io.BytesIO(listing))

    def read(self, path):
        return self.files.extractfile(path).read()

    def test_control_fields_and_files(self):
        self.assertEqual(os.path.basename(self.deb), f"kestrova_{self.field('Version')}_{self.field('Architecture')}.deb")
        self.assertEqual(self.field("Package"), "kestrova")
        self.assertEqual(self.field("Section"), "graphics")
        depends = [alternative.split()[0] for alternative in self.field("Depends").split(", ")]
        # ExifTool is named; dpkg-shlibdeps found the Qt libraries the programs link, and no Boost
        # library: Boost.JSON is compiled in.
        self.assertIn("libimage-exiftool-perl", depends)
        self.assertIn("libqt6widgets6", depends)
        self.assertEqual([name for name in depends if "boost" in name], [])
        self.assertEqual(self.field("Recommends"), "qt6-wayland")
        names = self.files.getnames()
        for path in ("./usr/bin/kestrova", "./usr/bin/kestrova-dump", "./usr/share/kestrova/kestrova.package",
                     "./usr/share/kestrova/exiftool_fresh_state.config",
                     "./usr/share/kestrova/Kestrova.png", "./usr/share/kestrova/Kestrova.ico",
                     "./usr/share/applications/io.github.kestrova.Kestrova.desktop",
                     "./usr/share/metainfo/io.github.kestrova.Kestrova.metainfo.xml",
                     "./usr/share/icons/hicolor/scalable/apps/io.github.kestrova.Kestrova.svg",
                     "./usr/share/man/man1/kestrova.1.gz", "./usr/share/man/man1/kestrova-dump.1.gz",
                     "./usr/share/doc/kestrova/changelog.gz", "./usr/share/doc/kestrova/copyright"):
            self.assertIn(path, names)
        for size in (16, 24, 32, 48, 64, 128, 256):
            self.assertIn(f"./usr/share/icons/hicolor/{size}x{size}/apps/io.github.kestrova.Kestrova.png", names)

    def test_changelog_names_this_version(self):
        changelog = os.path.join(self.tmp.name, "changelog.gz")
        with open(changelog, "wb") as f:
            f.write(self.read("./usr/share/doc/kestrova/changelog.gz"))
        parsed = subprocess.run(["dpkg-parsechangelog", "-l", changelog, "-S", "Version"], capture_output=True,
                                text=True, check=True).stdout.strip()
        self.assertEqual(parsed, self.field("Version"))

    def test_copyright_is_the_licence_in_the_machine_readable_format(self):
        with open(LICENSE, encoding="utf-8") as f:
            notice, text = re.search(r"^Copyright \(c\) ([^\n]+)\n\n(.*)", f.read(), re.MULTILINE | re.DOTALL).groups()
        # The licence below its notice, each line indented by a space and an empty one as " .".
        field = "".join(f" {line}\n" if line else " .\n" for line in text.rstrip("\n").split("\n"))
        header, files = self.read("./usr/share/doc/kestrova/copyright").decode("utf-8").split("\n\n")
        self.assertTrue(header.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertEqual(files, f"Files: *\nCopyright: {notice}\nLicense: Expat\n{field}")

    def test_lintian_reports_nothing(self):
        result = subprocess.run(["lintian", self.deb], capture_output=True, text=True, timeout=600)
        notes = [line for line in result.stderr.splitlines() if line != ROOT_NOTE]
        self.assertEqual((result.returncode, result.stdout, notes), (0, "", []))


class TestDebInstalled(DebTest):
    @classmethod
    def setUpClass(cls):
        if os.environ.get("KESTROVA_TEST_INSTALLS_PACKAGES") != "1":
            raise unittest.SkipTest("installs and removes a system package: runs only with "
                                    "KESTROVA_TEST_INSTALLS_PACKAGES=1 (scripts/test.sh sets it)")
        cls.sudo = privileged()
        if cls.sudo is None:
            raise unittest.SkipTest("installing the .deb needs root or passwordless sudo")
        if installed("kestrova"):
            raise unittest.SkipTest("a kestrova package is installed already; this test leaves it alone")
        super().setUpClass()

    def test_installed_programs_are_a_packaged_run(self):
        sudo = self.sudo
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        try:
            install = subprocess.run([*sudo, "apt-get", "install", "-y", "-q", "--no-install-recommends", self.deb],
                                     env=env, capture_output=True, text=True, timeout=600)
            self.assertEqual(install.returncode, 0, install.stdout + install.stderr)
            self.check_installed_programs()
        finally:
            subprocess.run([*sudo, "apt-get", "remove", "-y", "-q", "kestrova"], env=env, capture_output=True,
                           timeout=600)
        self.assertFalse(installed("kestrova"))
        self.assertFalse(os.path.exists("/usr/bin/kestrova"))

    def check_installed_programs(self):
        unrelated = self.directory("unrelated")  # no Kestrova.png or Kestrova.ico here
        photo = support.samples.make_samples(self.directory("samples"))["photo.jpg"]

        dump = subprocess.run(["/usr/bin/kestrova-dump", photo], cwd=unrelated, capture_output=True, text=True,
                              timeout=60)
        self.assertEqual((dump.returncode, dump.stderr), (0, ""))
        self.assertTrue(dump.stdout.startswith("--- File ---\n"))

        # The ExifTool it runs is the one on PATH.
        marker = os.path.join(self.tmp.name, "stand-in ran")
        stand_in_dir = self.directory("stand-in")
        support.stand_in_exiftool(stand_in_dir, marker)
        env = dict(os.environ, PATH=stand_in_dir + os.pathsep + os.environ["PATH"])
        through_stand_in = subprocess.run(["/usr/bin/kestrova-dump", photo], cwd=unrelated, env=env,
                                          capture_output=True, text=True, timeout=60)
        self.assertEqual(through_stand_in.returncode, 0)
        self.assertEqual(through_stand_in.stdout, dump.stdout)
        self.assertTrue(os.path.exists(marker))

        # What the package recommends is installed (scripts/setup.sh installs it), and on an X11
        # desktop the window opens all the same, without a word on standard error.
        self.assertTrue(installed("qt6-wayland"))
        with support.XSession() as session:
            viewer = support.start_viewer(session, "/usr/bin/kestrova", unrelated,
                                          env=dict(session.env, XDG_SESSION_TYPE="x11"))
            try:
                window = session.wait_for_window(support.TITLE)
                self.assertGreater(support.painted_header_accent_pixels(session, window, self.tmp.name), 100)
                self.assertGreater(support.window_icon_accent_pixels(session, window), 100)
            finally:
                _, err = support.stop(viewer)
        self.assertEqual(err, b"")
        self.assertEqual(os.listdir(unrelated), [])


if __name__ == "__main__":
    BUILD_DIR = sys.argv.pop(1)
    # The run counts as skipped for CTest when its tests were all skipped, one by one or as a class;
    # the reasons are printed.
    result = unittest.main(exit=False, verbosity=2).result
    if result.wasSuccessful() and result.skipped and result.testsRun <= len(result.skipped):
        sys.exit(SKIP)
    sys.exit(0 if result.wasSuccessful() else 1)
