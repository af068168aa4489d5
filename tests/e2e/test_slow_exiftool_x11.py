"""The viewer's start-up probe on a real X display, with stand-in ExifTools that are slow to
answer `-ver`: one that answers after 40 seconds, as ExifTool behind a virus scanner that checks
its files the first time may, gives the window and no box; one that never answers gives, after two
minutes, the box that says so, never "ExifTool Not Found"."""

import os
import subprocess
import sys
import tempfile
import unittest

from x_session import WINDOW_TITLE, XSession, require_tools

VIEWER = None
TITLE = WINDOW_TITLE
NOT_ANSWERING = "ExifTool Did Not Answer"
NOT_FOUND = "ExifTool Not Found"


def stand_in(folder, wait):
    """An exiftool in `folder` that answers -ver after `wait` (a sleep(1) argument)."""
    os.makedirs(folder)
    path = os.path.join(folder, "exiftool")
    with open(path, "w", encoding="utf-8") as script:
        script.write("#!/bin/sh\n"
                     f"for argument; do [ \"$argument\" = -ver ] && {{ sleep {wait}; echo 13.64; exit 0; }}; done\n"
                     "exit 1\n")
    os.chmod(path, 0o755)
    return path


class TestSlowExifTool(unittest.TestCase):
    def setUp(self):
        require_tools()
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.tmp = tmp.name
        self.session = XSession().__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)

    def start_viewer(self, exiftool):
        env = dict(self.session.env, PATH=os.path.dirname(exiftool) + os.pathsep + os.environ["PATH"])
        viewer = subprocess.Popen([VIEWER], cwd=self.tmp, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

        def stop():
            if viewer.poll() is None:
                viewer.kill()
            viewer.communicate()
        self.addCleanup(stop)
        return viewer

    def close(self, viewer, window):
        self.session.wait_until_active(window)
        self.session.key("alt+F4")
        out, err = viewer.communicate(timeout=30)
        self.assertEqual((viewer.returncode, out, err), (0, b"", b""))

    def test_slow_answer_gives_the_window_and_no_answer_the_box_that_says_so(self):
        # Both at once, so that the test waits two minutes, not two minutes and 40 seconds.
        slow = self.start_viewer(stand_in(os.path.join(self.tmp, "slow"), 40))
        silent = self.start_viewer(stand_in(os.path.join(self.tmp, "silent"), "infinity"))

        window = self.session.wait_for(lambda: self.session.windows_named(TITLE), "the slow one's window",
                                       timeout=120)
        self.assertEqual(len(window), 1)
        self.assertEqual(self.session.windows_named(NOT_FOUND), [])
        self.assertEqual(self.session.windows_named(NOT_ANSWERING), [])
        self.close(slow, window[0])

        box = self.session.wait_for(lambda: self.session.windows_named(NOT_ANSWERING), f"box '{NOT_ANSWERING}'",
                                    timeout=180)[0]
        self.assertEqual(self.session.windows_named(NOT_FOUND), [])
        self.assertEqual(self.session.windows_named(TITLE), [])
        # Its text, which names the ExifTool that ran (test_probe_box, test_extraction), cannot be
        # read from outside on X.
        self.session.wait_until_active(box)
        self.session.key("Return")
        self.close(silent, self.session.wait_for_window(TITLE))


if __name__ == "__main__":
    VIEWER = sys.argv.pop(1)
    unittest.main()
