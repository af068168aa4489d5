"""kestrova-dump.exe killed while ExifTool works takes ExifTool with it, and whatever ExifTool
started (the job object that holds them is closed with the program): the stand-in, told to hang,
starts a copy of itself and never answers."""

import os
import signal
import tempfile
import time
import unittest

import windows_support as support


def processes_running(program_path):
    """Process ids whose command line names the Windows program at `program_path`."""
    return [pid for pid, _ in support.processes(support.windows_path(program_path).encode())]


def wait_for(condition, what, timeout=60.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise AssertionError(f"no {what} within {timeout} s")


class TestExifToolDiesWithDump(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.top = support.unpack_zip(os.path.join(self.tmp.name, "package"))
        self.exiftool_dir = support.install_stand_in(os.path.join(self.top, "bin", "windows"))
        open(os.path.join(self.exiftool_dir, "hang"), "wb").close()
        self.photo = os.path.join(self.tmp.name, "photo.jpg")
        open(self.photo, "wb").close()
        self.wine = support.Wine()

    def tearDown(self):
        self.wine.close()
        self.tmp.cleanup()

    def test_killed_dump_leaves_no_exiftool(self):
        stand_in = os.path.join(self.exiftool_dir, "exiftool.exe")
        dump = self.wine.start(os.path.join(self.top, "kestrova-dump.exe"), support.windows_path(self.photo),
                               cwd=self.tmp.name)
        try:
            wait_for(lambda: os.path.exists(os.path.join(self.exiftool_dir, "hanging")), "hanging stand-in")
            self.assertEqual(len(processes_running(stand_in)), 2, "the stand-in and the copy it started")
            dump.send_signal(signal.SIGKILL)
            dump.wait(timeout=60)
            wait_for(lambda: not processes_running(stand_in), "end of every stand-in", timeout=30)
        finally:
            for pid in processes_running(stand_in):
                os.kill(pid, signal.SIGKILL)


if __name__ == "__main__":
    support.main()
