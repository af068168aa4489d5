"""kestrova-dump.exe killed while ExifTool works takes ExifTool with it, and whatever ExifTool
started (the job object that holds them is closed with the program): the package's ExifTool for
Windows, which would otherwise wait for its next command for ever, and the stand-in, told to hang,
which starts a copy of itself and never answers. Nothing else that a program starts dies with it:
job_witness.exe starts ExifTool as Kestrova's programs do, then two programs as the file dialog
would open them."""

import os
import shutil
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



class TestOnlyExifToolDiesWithTheProgram(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.tmp = tmp.name
        self.wine = support.Wine()
        self.addCleanup(self.wine.close)

    def test_what_else_the_program_started_outlives_it(self):
        exiftool = os.path.join(support.install_exiftool(os.path.join(self.tmp, "exiftool")), "exiftool.exe")
        # Programs that wait for ever: copies of the stand-in, by names of their own.
        others = {how: os.path.join(self.tmp, f"{how}.exe") for how in ("created", "shelled")}
        for path in others.values():
            shutil.copy(support.ARGS.stand_in, path)
        output = open(os.path.join(self.tmp, "output"), "w+b")
        self.addCleanup(output.close)
        witness = self.wine.start(support.ARGS.job_witness, *map(support.windows_path, (exiftool, *others.values())),
                                  cwd=self.tmp, output=output)
        try:
            wait_for(lambda: os.path.getsize(output.name) > 0 or witness.poll() is not None, "the witness ready")
            output.seek(0)
            self.assertEqual((witness.poll(), output.read().strip()), (None, b"ready"))
            for how, path in others.items():
                self.assertTrue(processes_running(path), how)
            self.assertTrue(processes_running(exiftool))

            witness.send_signal(signal.SIGKILL)
            witness.wait(timeout=60)
            wait_for(lambda: not processes_running(exiftool), "end of ExifTool", timeout=30)
            # Had they been in a job of the program's, they would have gone with ExifTool.
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline:
                for how, path in others.items():
                    self.assertTrue(processes_running(path), f"the {how} program died with the witness")
                time.sleep(0.5)
        finally:
            for path in (exiftool, *others.values()):
                for pid in processes_running(path):
                    os.kill(pid, signal.SIGKILL)


if __name__ == "__main__":
    support.main()
