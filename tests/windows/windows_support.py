"""Shared by the Windows tests: the cross build's packages, running its programs under Wine with
the ExifTool for Windows that the package carries, photos to run them on, the Linux program's text
to compare with, and the stand-in ExifTool (stand_in_exiftool_windows.cpp) for what the real one
cannot be made to do.

Each test program takes --build-dir (the cross build, with its packages made by
scripts/build-windows.sh), --exiftool (the folder the package's ExifTool came from), --stand-in
(the stand-in's .exe), --job-witness (job_witness.exe), --objdump (MinGW's), --host-dump (a Linux kestrova-dump) and --host-exiftool
(the folder of a Perl ExifTool of the package's ExifTool's version); the other arguments go to
unittest."""

import argparse
import glob
import json
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "package"))

import package_support  # noqa: E402  (tests/package: the window's pixels)
from x_session import XSession  # noqa: E402  (tests/e2e)

CANNED_REPLY = os.path.join(HERE, "canned_reply.json")
ARGS = None

# File names from several scripts, with spaces: Latin with accents, CJK, an emoji.
AWKWARD_NAMES = ("Café crème.jpg", "東京 タワー.png", "🦅 kestrel at dusk.jpg")

# The folder that the tests unpack the package into: a space and letters beyond ASCII, but only
# such as Windows' ANSI code page holds, outside which ExifTool for Windows cannot start.
PACKAGE_FOLDER = "Programme Ünïcødé"

# The lines of Kestrova's text that name the file system, which the same file shows differently
# on Windows and on Linux: its folder, its dates, its permissions and its path as given.
FILE_SYSTEM_LINE = re.compile(rb"^(?:System:(?:Directory|File\w*Date|FilePermissions)|SourceFile): .*\n", re.MULTILINE)


def main():
    """Parses this program's own arguments and runs the tests of the calling module."""
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("--build-dir", "--exiftool", "--stand-in", "--job-witness", "--objdump", "--host-dump",
                 "--host-exiftool"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    for name in ("build_dir", "exiftool", "stand_in", "job_witness", "host_dump", "host_exiftool"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    unittest.main(argv=[sys.argv[0], *rest])


def package(suffix):
    """The package with this suffix (.zip or .exe) that CPack left in the build directory."""
    found = glob.glob(os.path.join(ARGS.build_dir, f"kestrova-*-windows-x64{suffix}"))
    if len(found) != 1:
        raise AssertionError(f"expected one package *{suffix} in {ARGS.build_dir} (made by "
                             f"scripts/build-windows.sh), found {found}")
    return found[0]


def unpack_zip(destination, zip_path=None):
    """Unpacks the .zip (the build's, unless named) into `destination` and returns its one top folder."""
    with zipfile.ZipFile(zip_path or package(".zip")) as archive:
        archive.extractall(destination)
        (top,) = {name.split("/")[0] for name in archive.namelist()}
    return os.path.join(destination, top)


def windows_path(path):
    """`path` as a Windows program under Wine names it: on drive Z:, Wine's view of /."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def install_stand_in(folder):
    """Puts the stand-in ExifTool into `folder` as exiftool.exe, with the canned reply."""
    os.makedirs(folder, exist_ok=True)
    shutil.copy(ARGS.stand_in, os.path.join(folder, "exiftool.exe"))
    shutil.copy(CANNED_REPLY, os.path.join(folder, "reply.json"))
    return folder


def received_commands(folder):
    """The commands that the stand-in in `folder` received, oldest first: each a dict with its
    "command_line" and its "arguments"."""
    log = os.path.join(folder, "exiftool-log.jsonl")
    if not os.path.exists(log):
        return []
    with open(log, encoding="utf-8") as f:
        return [json.loads(line) for line in f]


def received_arguments(folder):
    """Every argument of every command that the stand-in in `folder` received, in order."""
    return [argument for command in received_commands(folder) for argument in command["arguments"]]


def install_exiftool(folder):
    """Copies the package's ExifTool for Windows into `folder`: exiftool.exe beside exiftool_files."""
    os.makedirs(folder, exist_ok=True)
    shutil.copytree(os.path.join(ARGS.exiftool, "exiftool_files"), os.path.join(folder, "exiftool_files"))
    executable = "exiftool.exe" if os.path.exists(os.path.join(ARGS.exiftool, "exiftool.exe")) else "exiftool(-k).exe"
    shutil.copy(os.path.join(ARGS.exiftool, executable), os.path.join(folder, "exiftool.exe"))
    return folder


def host_exiftool(*arguments):
    """Runs the Perl ExifTool of the host, the version of the package's."""
    return subprocess.run([os.path.join(ARGS.host_exiftool, "exiftool"), *arguments], capture_output=True,
                          check=True, timeout=120).stdout


def make_photo(path):
    """Writes a small photo with camera, GPS and XMP tags, some of them not ASCII, to `path`; a
    .png gets only what PNG holds."""
    subprocess.run(["convert", "-size", "64x48", "gradient:navy-cyan", path], check=True, capture_output=True,
                   timeout=60)
    tags = ["-XMP-dc:Title=東京 tower at dusk", "-XMP-dc:Subject=kestrel", "-XMP-dc:Subject=meadow"]
    if path.endswith(".jpg"):
        tags += ["-Make=Kestrova Optics", "-Model=KV-1", "-Artist=Zoë Ångström", "-ExposureTime=1/60",
                 "-FNumber=2.8", "-GPSLatitude=52.5163", "-GPSLatitudeRef=N", "-GPSLongitude=13.3777",
                 "-GPSLongitudeRef=E"]
    # The name goes behind ./ or as an absolute path, never where ExifTool would read an option.
    host_exiftool("-q", "-overwrite_original", "-charset", "utf8", *tags, os.path.abspath(path))
    return path


def host_dump(*arguments, cwd):
    """The Linux kestrova-dump run with the Perl ExifTool first on PATH."""
    if not os.path.isfile(ARGS.host_dump):
        raise AssertionError(f"no Linux kestrova-dump at '{ARGS.host_dump}' (configure the Windows build "
                             "with -DKESTROVA_HOST_DUMP=<the Linux build's cli/kestrova-dump>)")
    env = dict(os.environ, PATH=ARGS.host_exiftool + os.pathsep + os.environ["PATH"])
    return subprocess.run([ARGS.host_dump, *arguments], env=env, cwd=cwd, capture_output=True, timeout=120)


def without_file_system_lines(text, paths=None):
    """Kestrova's `text` without the lines that name the file system, and with the paths in the
    rest (its headers "==> PATH <==", an error's) replaced as `paths` maps their beginnings, Linux
    to Windows."""
    for linux, windows in (paths or {}).items():
        text = text.replace(linux.encode(), windows.encode())
    return FILE_SYSTEM_LINE.sub(b"", text)


def processes(command_holds):
    """The processes whose command line holds the bytes `command_holds`, as (pid, environment)."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if command_holds not in f.read():
                    continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                environment = dict(entry.split(b"=", 1) for entry in f.read().split(b"\0") if b"=" in entry)
        except OSError:
            continue
        found.append((int(pid), environment))
    return found


class Wine:
    """Runs Windows programs under Wine, in the prefix that WINEPREFIX names (scripts/test-windows.sh
    makes one for the whole run and keeps its server running) or else in a fresh one of its own.
    Programs run on `display`, or on none."""

    def __init__(self, display=None):
        self.env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        self.env.pop("WINEPATH", None)
        self.own_prefix = None
        if "WINEPREFIX" not in os.environ:
            self.own_prefix = tempfile.TemporaryDirectory()
            self.env["WINEPREFIX"] = os.path.join(self.own_prefix.name, "prefix")
        if display:
            self.env["DISPLAY"] = display
        else:
            self.env.pop("DISPLAY", None)
        quiet = dict(env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                     timeout=120)
        if self.own_prefix:
            subprocess.run(["wineboot", "--init"], check=True, **quiet)
            subprocess.run(["wineserver", "-w"], **quiet)
        # One server for all the programs, rather than one started for each; it fails when one
        # runs already. Its first program starts Wine's own services, which keep that program's
        # standard streams open, so it is not a test's.
        self.own_server = subprocess.run(["wineserver", "-p"], **quiet).returncode == 0
        if self.own_server:
            subprocess.run(["wine", "cmd", "/c", "exit"], check=True, **quiet)
        if display:
            # A program joins the desktop that runs already, and one that programs without a
            # display started can show no window; Wine ends it a few seconds after their last.
            XSession.wait_for(lambda: not self.desktops_without_display(), "end of Wine's desktop without a display")

    def desktops_without_display(self):
        prefix = self.prefix.encode()
        return [pid for pid, environment in processes(b"explorer.exe\0/desktop")
                if environment.get(b"WINEPREFIX") == prefix and b"DISPLAY" not in environment]

    @property
    def prefix(self):
        return self.env["WINEPREFIX"]

    def environment(self, search_path):
        env = dict(self.env)
        if search_path is not None:
            env["WINEPATH"] = ";".join(windows_path(folder) for folder in search_path)
        return env

    def run(self, program, *arguments, cwd, search_path=None, input=b""):
        """Runs `program` (a Linux path) to its end with `input` on its standard input;
        `search_path` (Linux folders) comes before Windows' own PATH. Its output goes through
        files: helpers that Wine starts on its behalf (the desktop's explorer.exe) inherit its
        streams and would keep pipes open for seconds after it has ended."""
        with tempfile.TemporaryFile() as stdin, tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            stdin.write(input)
            stdin.seek(0)
            result = subprocess.run(["wine", program, *arguments], cwd=cwd, env=self.environment(search_path),
                                    stdin=stdin, stdout=out, stderr=err, timeout=120)
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(result.args, result.returncode, out.read(), err.read())

    def run_on_terminal(self, program, *arguments, cwd):
        """Runs `program` to its end with its standard output and error on a terminal (a pseudo
        terminal, in a UTF-8 locale), which Wine gives it as a console of code page 437. Returns its
        exit status and what the terminal showed, without the console's cursor sequences and
        carriage returns."""
        terminal, program_side = pty.openpty()
        env = dict(self.env, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        process = subprocess.Popen(["wine", program, *arguments], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                   stdout=program_side, stderr=program_side)
        os.close(program_side)
        shown = b""
        deadline = time.monotonic() + 120
        try:
            while time.monotonic() < deadline:
                if not select.select([terminal], [], [], 0.5)[0]:
                    if process.poll() is not None:
                        break
                    continue
                try:
                    data = os.read(terminal, 65536)
                except OSError:  # every holder of the program's side has closed it
                    break
                if not data:
                    break
                shown += data
            process.wait(timeout=60)
        finally:
            os.close(terminal)
            if process.poll() is None:
                process.kill()
                process.wait()
        return process.returncode, re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\r", b"", shown)

    def start(self, program, *arguments, cwd, output=subprocess.DEVNULL):
        """Starts `program`, whose standard output goes to the file `output` or nowhere (see `run`)."""
        return subprocess.Popen(["wine", program, *arguments], cwd=cwd, env=self.env, stdin=subprocess.DEVNULL,
                                stdout=output, stderr=subprocess.DEVNULL)

    def close(self):
        if self.own_server:
            subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=60)
            subprocess.run(["wineserver", "-w"], env=self.env, capture_output=True, timeout=60)
        if self.own_prefix:
            self.own_prefix.cleanup()



class UnpackedPackage(unittest.TestCase):
    """A test class that runs the programs of the .zip, unpacked once for the class into
    PACKAGE_FOLDER in a temporary folder `tmp` (`top`, its one top folder), under Wine (`wine`,
    on the X display `display`, if a subclass gives one before this set-up), from a folder of its
    own that they must leave empty (`unrelated`)."""

    display = None

    @classmethod
    def setUpClass(cls):
        tmp = tempfile.TemporaryDirectory()
        cls.addClassCleanup(tmp.cleanup)
        cls.tmp = tmp.name
        cls.top = unpack_zip(os.path.join(cls.tmp, PACKAGE_FOLDER))
        cls.unrelated = os.path.join(cls.tmp, "unrelated")
        os.mkdir(cls.unrelated)
        cls.wine = Wine(cls.display)
        cls.addClassCleanup(cls.wine.close)
