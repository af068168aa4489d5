"""Where the viewer takes its logo and icon from, on a real X display. A program of the build tree
is a development run: it takes them from its working directory, and without them it still comes
up, plainer. The program of the .tar.gz that CPack builds is a packaged run wherever it is
unpacked and started: it takes them from beside itself, and runs the exiftool found on PATH."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import package_support as support

BUILD_DIR = VIEWER = None
RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")


class TestResourcesOnX11(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.session = support.XSession().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)
        cls.tmp.cleanup()

    def directory(self, name):
        path = os.path.join(self.tmp.name, name)
        os.makedirs(path)
        return path

    def start(self, program, cwd):
        self.session.wait_for(lambda: not self.session.windows_named(support.TITLE), "the last window to go")
        viewer = support.start_viewer(self.session, program, cwd)
        self.addCleanup(support.stop, viewer)
        return self.session.wait_for_window(support.TITLE)

    def assert_logo_and_icon(self, window):
        self.assertGreater(support.painted_header_accent_pixels(self.session, window, self.tmp.name), 100)
        self.assertGreater(support.window_icon_accent_pixels(self.session, window), 100)

    def test_development_run_takes_logo_and_icon_from_its_working_directory(self):
        with_resources = self.directory("with resources")
        for name in ("Kestrova.png", "Kestrova.ico"):
            shutil.copy(os.path.join(RESOURCES, name), with_resources)
        self.assert_logo_and_icon(self.start(VIEWER, with_resources))

    def test_development_run_elsewhere_comes_up_without_them(self):
        window = self.start(VIEWER, self.directory("elsewhere"))
        self.assertEqual(support.painted_header_accent_pixels(self.session, window, self.tmp.name), 0)
        self.assertEqual(support.window_icon_accent_pixels(self.session, window), 0)

    def test_unpacked_tarball_is_a_packaged_run_wherever_it_is_started(self):
        packages = self.directory("packages")
        tarball = support.run_cpack(BUILD_DIR, "TGZ", packages)
        unpacked = self.directory("unpacked here")
        subprocess.run(["tar", "-xzf", tarball, "-C", unpacked], check=True, timeout=120)
        (top,) = os.listdir(unpacked)
        prefix = os.path.join(unpacked, top)
        for path in ("bin/kestrova", "bin/kestrova-dump", "share/kestrova/kestrova.package",
                     "share/kestrova/exiftool_fresh_state.config",
                     "share/applications/io.github.kestrova.Kestrova.desktop",
                     "share/icons/hicolor/256x256/apps/io.github.kestrova.Kestrova.png",
                     "share/man/man1/kestrova.1.gz", "share/man/man1/kestrova-dump.1.gz"):
            self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)

        unrelated = self.directory("unrelated")
        self.assert_logo_and_icon(self.start(os.path.join(prefix, "bin", "kestrova"), unrelated))

        # ExifTool is the one on PATH, here a stand-in that notes it ran.
        photo = support.samples.make_samples(self.directory("samples"))["photo.jpg"]
        marker = os.path.join(self.tmp.name, "stand-in ran")
        stand_in_dir = self.directory("stand-in")
        support.stand_in_exiftool(stand_in_dir, marker)
        env = dict(os.environ, PATH=stand_in_dir + os.pathsep + os.environ["PATH"])
        dump = subprocess.run([os.path.join(prefix, "bin", "kestrova-dump"), photo], cwd=unrelated, env=env,
                              capture_output=True, text=True, timeout=60)
        self.assertEqual((dump.returncode, dump.stderr), (0, ""))
        self.assertTrue(dump.stdout.startswith("--- File ---\n"))
        self.assertTrue(os.path.exists(marker))
        # Files read by an ExifTool kept running, under the package's configuration.
        dump = subprocess.run([os.path.join(prefix, "bin", "kestrova-dump"), photo, photo], cwd=unrelated, env=env,
                              capture_output=True, text=True, timeout=60)
        self.assertEqual((dump.returncode, dump.stderr), (0, ""))
        self.assertEqual(dump.stdout.count("--- File ---\n"), 2)
        with open(marker, encoding="utf-8") as runs:
            self.assertEqual(runs.read().splitlines()[-1], "-config " + os.path.join(
                prefix, "share", "kestrova", "exiftool_fresh_state.config") + " -stay_open True -@ -")
        self.assertEqual(os.listdir(unrelated), [])


if __name__ == "__main__":
    BUILD_DIR, VIEWER = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
