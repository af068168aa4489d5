"""kestrova-dump end to end with the real ExifTool on sample files made here, and with a stand-in
ExifTool for faults."""

import os
import pty
import signal
import subprocess
import sys
import tempfile
import time
import tty
import unittest

import samples

DUMP = None
STAND_IN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stay_open_stand_in.py")


def dump(*arguments, cwd=None):
    result = subprocess.run([DUMP, *arguments], capture_output=True, cwd=cwd, timeout=60)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def blocks(text):
    """The clipboard text as {heading: [lines]} and the headings in order."""
    order, content = [], {}
    for block in text.split("\n\n"):
        lines = block.rstrip("\n").split("\n")
        heading = lines[0].removeprefix("--- ").removesuffix(" ---")
        order.append(heading)
        content[heading] = lines[1:]
    return order, content


def alive(pid):
    """Whether the process runs (a zombie does not)."""
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8", errors="replace") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def descendants(pid):
    """The running processes below `pid`."""
    parents = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[0] != "Z":
            parents.setdefault(int(fields[1]), []).append(int(entry))
    found, queue = [], [pid]
    while queue:
        children = parents.get(queue.pop(), [])
        found += children
        queue += children
    return found


def default_signals():
    """In the child: the termination signals as a terminal delivers them, even when this test
    runs in a background job, which ignores SIGINT."""
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, signal.SIG_DFL)


def wait_until(condition, seconds=10):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def sort_key(ns):
    lower = ns.lower()
    if lower.startswith("file"):
        return (0, lower)
    if any(word in lower for word in ("gps", "location", "latitude", "longitude")):
        return (1, lower)
    return (2, lower)


class TestDump(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.paths = samples.make_samples(cls.tmp.name)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_photo(self):
        status, out, err = dump(self.paths["photo.jpg"])
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.endswith("\n") and not out.endswith("\n\n"))
        order, content = blocks(out)
        self.assertEqual(order[0], "File")
        self.assertEqual(order, sorted(order, key=sort_key))
        self.assertNotIn("ExifTool", order)
        self.assertIn(f"IFD0:Artist: {samples.ARTIST}", content["EXIF"])
        self.assertIn("GPS:GPSLatitudeRef: North", content["EXIF"])
        self.assertIn("XMP-dc:Subject: ['kestrel', 'meadow']", content["XMP"])
        self.assertIn(f"XMP-dc:Title: {samples.TITLE}", content["XMP"])
        self.assertIn("XMP-dc:Description: " + samples.LONG_DESCRIPTION[:200] + " ... [truncated]", content["XMP"])
        self.assertIn(f"SourceFile: {self.paths['photo.jpg']}", content["General"])
        for lines in content.values():
            self.assertEqual(lines, sorted(lines, key=lambda line: line.split(": ", 1)[0].encode()))

    def test_other_files(self):
        cases = {"image.png": ("PNG", "ImageWidth: 16"), "clip.mp4": ("QuickTime", "Track1:ImageWidth: 64"),
                 "notes.txt": ("File", "FileType: TXT"), "empty.dat": ("File", "System:FileSize: 0 bytes")}
        for name, (namespace, line) in cases.items():
            with self.subTest(name):
                status, out, err = dump(self.paths[name])
                order, content = blocks(out)
                self.assertIn(line, content[namespace])
                self.assertNotIn("ExifTool", order)
                # ExifTool read the empty file only in part, and said so in its Error tag.
                if name == "empty.dat":
                    self.assertEqual((status, err), (1, f"kestrova-dump: {self.paths[name]}: File is empty\n"))
                else:
                    self.assertEqual((status, err), (0, ""))

    def test_missing_file(self):
        status, out, _ = dump(self.paths["missing.jpg"])
        self.assertEqual(status, 1)
        self.assertEqual(out, "--- Failed to extract metadata: ExifTool gave no reply (File not found - "
                         + self.paths["missing.jpg"] + ") ---\n")

    def test_files_one_after_another(self):
        names = ("image.png", "missing.jpg", "notes.txt")
        texts = [dump(self.paths[name])[1] for name in names]
        status, out, _ = dump(*(self.paths[name] for name in names))
        self.assertEqual((status, out),
                         (1, "\n".join(f"==> {self.paths[name]} <==\n{text}" for name, text in zip(names, texts))))
        for jobs in ("1", "3"):
            status, out, _ = dump("-q", "--jobs", jobs, *(self.paths[name] for name in names))
            self.assertEqual((status, out), (1, "".join(texts)))

    def test_folder(self):
        folder = os.path.join(self.tmp.name, "folder")
        os.makedirs(os.path.join(folder, "deeper"))
        for name in ("photo.jpg", "notes.txt"):
            os.link(self.paths[name], os.path.join(folder, name))
        os.link(self.paths["image.png"], os.path.join(folder, "deeper", "image.png"))
        status, out, _ = dump(folder)
        self.assertEqual(status, 0)
        headers = [line for line in out.split("\n") if line.startswith("==> ")]
        self.assertEqual(sorted(headers), [f"==> {folder}/notes.txt <==", f"==> {folder}/photo.jpg <=="])
        for path in (os.path.join(folder, name) for name in ("photo.jpg", "notes.txt")):
            self.assertIn(f"==> {path} <==\n" + dump(path)[1], out)
        status, out, _ = dump("-r", folder)
        self.assertIn(f"==> {folder}/deeper/image.png <==\n", out)

    def test_relative_path_with_leading_dash(self):
        os.link(self.paths["image.png"], os.path.join(self.tmp.name, "-dash.png"))
        samples.settle_access_time(os.path.join(self.tmp.name, "-dash.png"))
        status, out, _ = dump("--", "-dash.png", cwd=self.tmp.name)
        self.assertEqual(status, 0)
        self.assertIn("SourceFile: ./-dash.png", blocks(out)[1]["General"])

    def test_usage(self):
        status, out, err = dump()
        self.assertEqual((status, out), (2, ""))
        self.assertEqual(err, "usage: kestrova-dump [-q] [-r] [--jobs N] [--help] [--version] [--] FILE...\n")
        status, out, err = dump("--bogus")
        self.assertEqual((status, out), (2, ""))
        self.assertEqual(err.count("\n"), 2)
        status, out, _ = dump("--help")
        self.assertEqual(status, 0)
        self.assertTrue(out.startswith("usage: kestrova-dump"))
        status, out, _ = dump("--version")
        self.assertEqual(status, 0)
        self.assertRegex(out, r"^kestrova-dump \d+\.\d+\.\d+\n$")

    def test_without_exiftool(self):
        env = dict(os.environ, PATH=self.tmp.name)
        result = subprocess.run([DUMP, self.paths["image.png"]], capture_output=True, env=env, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.decode(), "--- Failed to extract metadata: could not start 'exiftool': "
                         "no such program on the search path (PATH) ---\n")

    def test_control_characters_reach_no_terminal(self):
        path = os.path.join(self.tmp.name, "comment.png")
        subprocess.run(["exiftool", "-q", "-o", path, "-Comment=\x1b]0;owned\x07\x1b[2J\rgone\bx", self.paths["image.png"]],
                       check=True)
        samples.settle_access_time(path)
        master, slave = pty.openpty()
        tty.setraw(slave)
        process = subprocess.Popen([DUMP, path], stdout=slave, stderr=subprocess.PIPE)
        os.close(slave)
        shown = b""
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the other end is closed
                break
            if not chunk:
                break
            shown += chunk
        os.close(master)
        self.assertEqual(process.wait(timeout=60), 0)
        self.assertIn(b"Comment: ?]0;owned??[2J?gone?x\n", shown)
        self.assertEqual([byte for byte in shown if byte < 0x20 and byte not in b"\n\t"], [])
        # Into a pipe the bytes stay exactly the clipboard text.
        self.assertIn("Comment: \x1b]0;owned\x07\x1b[2J\rgone\bx\n", dump(path)[1])

    def test_write_errors(self):
        for arguments in ([self.paths["image.png"]], [self.paths["image.png"], self.paths["notes.txt"]], ["--help"],
                          ["--version"]):
            with self.subTest(arguments=arguments, stdout="/dev/full"), open("/dev/full", "wb") as full:
                result = subprocess.run([DUMP, *arguments], stdout=full, stderr=subprocess.PIPE, timeout=60)
                self.assertEqual((result.returncode, result.stderr),
                                 (3, b"kestrova-dump: write error: No space left on device\n"))
            with self.subTest(arguments=arguments, stdout="closed"):
                result = subprocess.run(["sh", "-c", 'exec "$0" "$@" >&-', DUMP, *arguments], stderr=subprocess.PIPE,
                                        timeout=60)
                self.assertEqual((result.returncode, result.stderr),
                                 (3, b"kestrova-dump: write error: Bad file descriptor\n"))
        # A reader that has gone, as head(1) does once it has read enough, is no fault to report.
        reader, writer = os.pipe()
        os.close(reader)
        result = subprocess.run([DUMP, self.paths["image.png"]], stdout=writer, stderr=subprocess.PIPE, timeout=60)
        os.close(writer)
        self.assertEqual((result.returncode, result.stderr), (3, b""))

    def test_names_that_are_not_utf8(self):
        path = os.path.join(os.fsencode(self.tmp.name), b"\xff\xfe.png")
        os.link(self.paths["image.png"], path)
        samples.settle_access_time(path)
        result = subprocess.run([DUMP, path, self.paths["notes.txt"]], capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0)
        out = result.stdout.decode("utf-8")
        self.assertIn(f"==> {os.fsdecode(path).encode('utf-8', 'surrogateescape').decode('utf-8', 'replace')} <==", out)
        self.assertIn("FileType: PNG", out)

    def test_arguments_that_qt_knows(self):
        name = "-qmljsdebugger=port:1234.png"
        os.link(self.paths["image.png"], os.path.join(self.tmp.name, name))
        samples.settle_access_time(os.path.join(self.tmp.name, name))
        status, out, _ = dump("--", name, cwd=self.tmp.name)
        self.assertEqual(status, 0)
        self.assertIn(f"SourceFile: ./{name}", blocks(out)[1]["General"])
        status, out, err = dump(self.paths["image.png"], "-qmljsdebugger=port:1234")
        self.assertEqual((status, out), (2, ""))
        self.assertIn("unknown option '-qmljsdebugger=port:1234'", err)

    def test_exiftool_goes_with_kestrova_dump(self):
        # The real ExifTool never finishes reading /dev/zero.
        for number in (signal.SIGKILL, signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number.name):
                process = subprocess.Popen([DUMP, "/dev/zero"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                           preexec_fn=default_signals)
                self.assertTrue(wait_until(lambda: descendants(process.pid)))
                exiftool = descendants(process.pid)
                process.send_signal(number)
                self.assertEqual(process.wait(timeout=10), -number)
                self.assertTrue(wait_until(lambda: not any(map(alive, exiftool))), exiftool)

    def test_stand_in_faults(self):
        """A file ExifTool cannot read, ExifTool dying on a file, a warning: each apart, the run goes on."""
        stand_in_dir = tempfile.TemporaryDirectory()
        self.addCleanup(stand_in_dir.cleanup)
        os.symlink(STAND_IN, os.path.join(stand_in_dir.name, "exiftool"))
        pids = os.path.join(stand_in_dir.name, "pids")
        env = dict(os.environ, PATH=stand_in_dir.name + ":" + os.environ["PATH"], STAND_IN_PIDS=pids)
        result = subprocess.run([DUMP, "-q", "a.jpg", "missing.jpg", "noisy.jpg", "crash.jpg", "b.jpg"],
                                capture_output=True, env=env, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.decode(), "".join([
            "--- File ---\nFileType: JPEG\n\n--- General ---\nSourceFile: a.jpg\n",
            "--- Failed to extract metadata: ExifTool gave no reply (File not found - missing.jpg) ---\n",
            "--- File ---\nFileType: JPEG\n\n--- General ---\nSourceFile: noisy.jpg\n",
            "--- Failed to extract metadata: ExifTool stopped before it finished its reply (it crashed or was "
            "killed) ---\n",
            "--- File ---\nFileType: JPEG\n\n--- General ---\nSourceFile: b.jpg\n"]))
        with open(pids, encoding="ascii") as started:
            self.assertEqual(len(started.read().split()), 2)  # restarted once, after the crash

    def test_a_wrapper_script_goes_with_kestrova_dump(self):
        """Some systems install exiftool as a script that runs Perl without exec."""
        stand_in_dir = tempfile.TemporaryDirectory()
        self.addCleanup(stand_in_dir.cleanup)
        wrapper = os.path.join(stand_in_dir.name, "exiftool")
        with open(wrapper, "w", encoding="utf-8") as script:
            script.write(f'#!/bin/sh\n"{sys.executable}" "{STAND_IN}" "$@"\n')
        os.chmod(wrapper, 0o755)
        env = dict(os.environ, PATH=stand_in_dir.name + ":" + os.environ["PATH"])
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number.name):
                process = subprocess.Popen([DUMP, "hang.jpg"], stdout=subprocess.DEVNULL, env=env,
                                           preexec_fn=default_signals)
                self.assertTrue(wait_until(lambda: len(descendants(process.pid)) == 2))
                started = descendants(process.pid)
                process.send_signal(number)
                self.assertEqual(process.wait(timeout=10), -number)
                self.assertTrue(wait_until(lambda: not any(map(alive, started))), started)


if __name__ == "__main__":
    DUMP = sys.argv.pop(1)
    unittest.main()
