"""kestrova-dump.exe killed while ExifTool works takes ExifTool with it, and whatever ExifTool
started (the job object that holds them is closed with the program): the package's ExifTool for
Windows, which would otherwise wait for its next command for ever, and the stand-in, told to hang,
which starts a copy of itself and never answers."""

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
        self.exiftool = os.path.join(self.top, "bin", "windows", "exiftool.exe")
        self.photo = support.make_photo(os.path.join(self.tmp.name, "photo.jpg"))
        self.wine = support.Wine()

    def tearDown(self):
        self.wine.close()
        self.tmp.cleanup()

    def kill_dump_once(self, running, files):
        """Starts kestrova-dump.exe on `files`, kills it once `running(its output so far)` holds
        and an exiftool.exe runs, and waits for every process of the package's exiftool.exe to end."""
        output = open(os.path.join(self.tmp.name, "output"), "w+b")
        self.addCleanup(output.close)
        dump = self.wine.start(os.path.join(self.top, "kestrova-dump.exe"), *map(support.windows_path, files),
                               cwd=self.tmp.name, output=output)
        try:
            wait_for(lambda: running(os.path.getsize(output.name)) and processes_running(self.exiftool),
                     "running ExifTool")
            dump.send_signal(signal.SIGKILL)
            dump.wait(timeout=60)
            wait_for(lambda: not processes_running(self.exiftool), "end of every exiftool.exe", timeout=30)
        finally:
            for pid in processes_running(self.exiftool):
                os.kill(pid, signal.SIGKILL)

    def test_killed_dump_leaves_no_exiftool_for_windows(self):
        # Killed once the first texts are out, while ExifTool is still at the many files that follow.
        self.kill_dump_once(lambda printed: printed > 0, [self.photo] * 200)

    def test_killed_as_exiftool_starts(self):
        # ExifTool joins its own job only once it has been made, suspended: killed in between, it
        # still goes, with the job of the program that made it.
        for _ in range(3):
            self.kill_dump_once(lambda printed: True, [self.photo, self.photo])

    def test_killed_dump_leaves_nothing_that_exiftool_started(self):
        exiftool_dir = support.install_stand_in(os.path.dirname(self.exiftool))
        open(os.path.join(exiftool_dir, "hang"), "wb").close()

        def hanging(_):
            if not os.path.exists(os.path.join(exiftool_dir, "hanging")):
                return False
            self.assertEqual(len(processes_running(self.exiftool)), 2, "the stand-in and the copy it started")
            return True

        self.kill_dump_once(hanging, [self.photo])


if __name__ == "__main__":
    support.main()
