"""The viewer end to end on a real X display: the real file dialog, ExifTool and clipboard."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import samples
from x_session import XSession, require_tools

VIEWER = DUMP = RESOURCES = None
TITLE = "Kestrova (v4)"


def file_state(path):
    with open(path, "rb") as f:
        return f.read(), os.stat(path).st_mtime_ns


class TestViewerOnX11(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        require_tools()
        cls.tmp = tempfile.TemporaryDirectory()
        cls.paths = samples.make_samples(cls.tmp.name)
        cls.session = XSession().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)
        cls.tmp.cleanup()

    def start_viewer(self, cwd, path_variable=None):
        env = dict(self.session.env)
        if path_variable is not None:
            env["PATH"] = path_variable
        viewer = subprocess.Popen([VIEWER], cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(self.stop, viewer)
        return viewer

    @staticmethod
    def stop(viewer):
        if viewer.poll() is None:
            viewer.kill()
        viewer.communicate()

    def choose_file(self, window, path, viewer=None):
        """Clicks the select button (it holds the focus at start) and names the file in Qt's dialog;
        with `viewer`, waits until its extraction is over too (input made during it is dropped)."""
        self.session.wait_until_active(window)
        self.session.key("space")
        dialog = self.session.wait_for_window("Select Image or Video")
        self.session.wait_until_active(dialog)
        self.session.type(path)
        self.session.key("Return")
        self.session.wait_for(lambda: not self.session.windows_named("Select Image or Video"), "dialog to close")
        if viewer is not None:
            self.wait_for_extraction_end(viewer)

    def wait_for_extraction_end(self, viewer):
        self.session.wait_for(lambda: "exiftool" not in self.children_of(viewer), "the extraction to end")

    @staticmethod
    def children_of(process):
        """The names of the running child processes of `process`."""
        with open(f"/proc/{process.pid}/task/{process.pid}/children", encoding="ascii") as f:
            children = f.read().split()
        names = []
        for child in children:
            try:
                with open(f"/proc/{child}/comm", encoding="ascii") as f:
                    names.append(f.read().strip())
            except FileNotFoundError:  # ended in the meantime
                pass
        return names

    def copy_to_clipboard(self, window):
        """Clicks the copy button and returns what the clipboard then holds."""
        width, height = self.session.geometry(window)
        self.assertEqual((width, height), (800, 700))
        self.session.wait_until_active(window)
        # On the slow sanitizer build a click that comes within moments of the file dialog closing
        # is now and then lost (the button never runs; a second later it never is), as is one made
        # while the window still finishes an extraction. Copying again changes nothing, so the
        # click is repeated rather than delayed by a guess.
        for _ in range(5):
            self.session.click(window, width // 2, height - 25)  # the copy button, the lowest row
            try:
                return self.session.wait_for(lambda: self.session.clipboard(), "clipboard text", timeout=6)
            except TimeoutError:
                pass
        raise TimeoutError("no clipboard text after five clicks on the copy button")

    def close(self, viewer, window):
        self.session.wait_until_active(window)
        self.session.key("alt+F4")  # openbox asks the window to close, as its close button does
        out, err = viewer.communicate(timeout=30)
        self.assertEqual((viewer.returncode, out, err), (0, b"", b""))

    def test_photo_copied_as_kestrova_dump_prints_it(self):
        photo = self.paths["photo.jpg"]
        before = file_state(photo)
        workdir = tempfile.mkdtemp(dir=self.tmp.name)
        viewer = self.start_viewer(workdir)
        window = self.session.wait_for_window(TITLE)
        self.choose_file(window, photo, viewer)
        expected = subprocess.run([DUMP, photo], capture_output=True, check=True).stdout.decode("utf-8")
        copied = self.copy_to_clipboard(window)
        self.assertEqual(copied, expected)
        self.assertTrue(copied.startswith("--- File ---\n"))
        self.close(viewer, window)
        # Nothing was changed, and nothing written where it ran.
        self.assertEqual(file_state(photo), before)
        self.assertEqual(os.listdir(workdir), [])
        # In the home folder only the window manager's log and Qt's own file-dialog state.
        self.assertLessEqual(set(self.session.files_in_home()) - {".cache/openbox/openbox.log"},
                             {".config/QtProject.conf"})

    def test_input_made_during_an_extraction_is_dropped(self):
        # A stand-in exiftool that answers the probe at once and takes a few seconds over a file.
        stand_in_dir = tempfile.mkdtemp(dir=self.tmp.name)
        working = os.path.join(stand_in_dir, "working")
        with open(os.path.join(stand_in_dir, "exiftool"), "w", encoding="utf-8") as script:
            script.write("#!/bin/sh\n"
                         "for argument; do [ \"$argument\" = -ver ] && { echo 12.57; exit 0; }; done\n"
                         f"echo > '{working}'\n"
                         "sleep 4\n"
                         "echo '[{\"SourceFile\": \"slow.png\", \"File:FileType\": \"PNG\"}]'\n")
        os.chmod(os.path.join(stand_in_dir, "exiftool"), 0o755)
        viewer = self.start_viewer(tempfile.mkdtemp(dir=self.tmp.name),
                                   path_variable=stand_in_dir + os.pathsep + os.environ["PATH"])
        window = self.session.wait_for_window(TITLE)
        self.choose_file(window, self.paths["image.png"])

        # While ExifTool works: the space bar on the select button, which holds the focus (it would
        # open the file dialog again), and clicks on the copy button.
        self.session.wait_for(lambda: os.path.exists(working), "the extraction to start")
        self.session.wait_until_active(window)
        width, height = self.session.geometry(window)
        for _ in range(2):
            self.session.key("space")
            self.session.click(window, width // 2, height - 25)

        # Once it is over, none of it was taken; a click made then is. (Had the space bar been
        # replayed, the file dialog would hold the window and this click would go unheard.)
        self.wait_for_extraction_end(viewer)
        self.assertEqual(self.session.clipboard(), "")
        self.assertEqual(self.copy_to_clipboard(window), "--- File ---\nFileType: PNG\n\n--- General ---\n"
                                                         "SourceFile: slow.png\n")
        self.assertEqual(self.session.windows_named("Select Image or Video"), [])
        self.close(viewer, window)

    def test_without_exiftool_the_box_comes_first(self):
        empty = tempfile.mkdtemp(dir=self.tmp.name)
        viewer = self.start_viewer(empty, path_variable=empty)
        box = self.session.wait_for_window("ExifTool Not Found")
        self.assertEqual(self.session.windows_named(TITLE), [])
        self.session.wait_until_active(box)
        self.session.key("Return")
        window = self.session.wait_for_window(TITLE)
        self.choose_file(window, self.paths["image.png"], viewer)
        self.assertEqual(self.copy_to_clipboard(window),
                         "--- Failed to extract metadata: could not start 'exiftool': "
                         "no such program on the search path (PATH) ---\n")
        self.close(viewer, window)


if __name__ == "__main__":
    VIEWER, DUMP = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
