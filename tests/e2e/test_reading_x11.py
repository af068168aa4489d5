"""The viewer reading a file, seen from outside on a real X display through the accessibility bus:
the file the command line names ("--" ending Qt's options), read beside the start-up probe; the note
that Escape stops a long read, and Escape; the commands a screen reader gives meanwhile, refused.

Runs under the system Python, which has pyatspi, inside a session bus of its own:
    dbus-run-session -- /usr/bin/python3 test_reading_x11.py VIEWER DUMP
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import pyatspi

import samples
from test_accessibility_x11 import RESOURCES, Events, accessible_session, action_names, children
from x_session import WINDOW_TITLE, require_tools

VIEWER = DUMP = None
TITLE = WINDOW_TITLE
NOTE = "Reading with ExifTool\u2026 Esc to stop"
HELP = "Help - Log Folder Location Guide"
# A stand-in exiftool's answer, naming the file it was asked for, as ExifTool does, and its text.
ANSWER = ('for argument; do file=$argument; done\n'
          'printf \'[{"SourceFile": "%s", "File:FileType": "PNG"}]\\n\' "$file"\n')


def answered(path):
    return f"--- File ---\nFileType: PNG\n\n--- General ---\nSourceFile: {path}\n"


SHARED = {}


def setUpModule():
    # One X session and accessibility bus for every test: pyatspi keeps to the first bus it met.
    require_tools()
    SHARED["tmp"] = tempfile.TemporaryDirectory()
    SHARED["paths"] = samples.make_samples(SHARED["tmp"].name)
    SHARED["session"], SHARED["desktop"] = accessible_session()
    SHARED["events"] = Events()


def tearDownModule():
    SHARED["session"].__exit__(None, None, None)
    SHARED["tmp"].cleanup()


def without_dates(text):
    """`text` without the file's dates, which reading it may change."""
    return "".join(line for line in text.splitlines(keepends=True)
                   if not line.startswith(("System:FileAccessDate:", "System:FileInodeChangeDate:")))


class ViewerTest(unittest.TestCase):
    def setUp(self):
        self.tmp = SHARED["tmp"]
        self.paths = SHARED["paths"]
        self.session = SHARED["session"]
        self.desktop = SHARED["desktop"]
        self.events = SHARED["events"]

    def folder(self):
        """A folder of its own for the test, with the logo, which a development run takes from the
        folder it starts in."""
        folder = tempfile.mkdtemp(dir=self.tmp.name)
        shutil.copy(os.path.join(RESOURCES, "Kestrova.png"), folder)
        return folder

    def stand_in(self, script):
        """A folder holding an exiftool that runs `script` (with $here its folder), and the value of
        PATH that puts it first."""
        folder = tempfile.mkdtemp(dir=self.tmp.name)
        with open(os.path.join(folder, "exiftool"), "w", encoding="utf-8") as f:
            f.write('#!/bin/sh\nhere=$(dirname "$0")\n' + script)
        os.chmod(os.path.join(folder, "exiftool"), 0o755)
        return folder, folder + os.pathsep + os.environ["PATH"]

    def start(self, arguments, cwd, path=None):
        env = dict(self.session.env)
        if path is not None:
            env["PATH"] = path
        self.viewer = subprocess.Popen([VIEWER, *arguments], cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop, self.viewer)

    def stop(self, viewer):
        viewer.kill()
        viewer.wait()
        self.session.wait_for(lambda: not self.session.windows_named(TITLE), "the window to go")

    def accessible_window(self):
        """The viewer's window, once it is on the screen."""
        self.window_id = self.session.wait_for_window(TITLE)

        def window():
            for application in children(self.desktop):
                try:
                    if application.name == "kestrova" and application.get_process_id() == self.viewer.pid:
                        return next((w for w in children(application) if w.name == TITLE), None)
                except Exception:  # the last test's viewer, gone meanwhile
                    pass
            return None
        self.window = self.events.wait_for(window, "accessible window")
        return self.window

    def control(self, role, name):
        return next(c for c in children(self.window) if (c.getRoleName(), c.name) == (role, name))

    def label(self):
        return next(c.name for c in children(self.window) if c.getRoleName() == "label"
                    and (c.name.startswith("Selected File: ") or c.name == "No file selected"))

    def first_row(self):
        """The text of the tree's first row, or None while it has none."""
        tree = self.control("tree", "Metadata")
        tree.clear_cache()
        table = tree.queryTable()
        return table.getAccessibleAt(0, 0).name if table.nRows > 0 else None

    def press(self, name):
        """Presses the button `name` as a screen reader does, and waits until the press is over:
        Qt's button stays down for a moment and then clicks."""
        button = self.control("push button", name)
        button.queryAction().doAction(action_names(button).index("Press"))

        def released():
            button.clear_cache()
            return not button.getState().contains(pyatspi.STATE_PRESSED)
        self.events.wait_for(released, f"the press of {name} to end")

    def copied(self):
        """What the copy button, pressed through the accessibility bus, copies."""
        self.session.set_clipboard("nothing copied yet")
        self.press("Copy Output to Clipboard")
        return self.session.wait_for(lambda: self.session.clipboard() != "nothing copied yet"
                                     and self.session.clipboard(), "the copy")

    def dump(self, path):
        return subprocess.run([DUMP, path], capture_output=True, check=True, text=True).stdout


class TestCommandLine(ViewerTest):
    def logo_stands_right_of_title(self):
        logo, title = (self.control(role, name).queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x
                       for role, name in (("image", "Kestrova logo"), ("label", "Kestrova")))
        return logo > title

    def test_double_dash_ends_the_toolkits_options(self):
        """What stands before "--" goes to Qt, as "-reverse" lays the window out from right to
        left; the first argument after it is the file, whatever it begins with."""
        for arguments, file, mirrored in ((["--", "-reverse"], "-reverse", False),
                                          (["-reverse"], None, True),
                                          (["-reverse", "--", "-reverse", "ignored.jpg"], "-reverse", True),
                                          (["--", "--"], "--", False)):
            with self.subTest(arguments=arguments):
                folder = self.folder()
                if file is not None:
                    shutil.copy(self.paths["photo.jpg"], os.path.join(folder, file))
                self.start(arguments, folder)
                self.accessible_window()
                self.assertEqual(self.logo_stands_right_of_title(), mirrored)
                if file is None:
                    self.assertEqual(self.label(), "No file selected")
                else:
                    path = os.path.join(folder, file)
                    self.assertEqual(self.label(), "Selected File: " + path)
                    self.events.wait_for(self.first_row, "rows in the tree")
                    self.assertEqual(without_dates(self.copied()), without_dates(self.dump(path)))
                self.stop(self.viewer)


class TestReading(ViewerTest):
    def test_the_file_is_read_beside_the_probe(self):
        """Started with a file, the viewer runs its extraction at the same time as the start-up
        probe, each its own ExifTool, and shows the window only once the probe has answered."""
        stand_in, path = self.stand_in(
            'for argument; do [ "$argument" = -ver ] && {\n'
            # The probe notes whether the file's extraction ran before it had answered (waiting
            # long enough for it), and then answers once the test says so.
            '  i=0; while [ ! -e "$here/read" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done\n'
            '  if [ -e "$here/read" ]; then echo together > "$here/probe"; else echo alone > "$here/probe"; fi\n'
            '  while [ ! -e "$here/answer" ]; do sleep 0.05; done\n'
            '  echo 13.64; exit 0; }; done\n'
            'echo > "$here/read"\n'
            + ANSWER)
        self.start([self.paths["image.png"]], self.folder(), path)
        probe = os.path.join(stand_in, "probe")
        self.session.wait_for(lambda: os.path.exists(probe) and os.path.getsize(probe), "the probe's note",
                              timeout=60)
        with open(probe, encoding="ascii") as f:
            self.assertEqual(f.read(), "together\n")
        # The file is read; the window waits for the probe all the same.
        self.assertEqual(self.session.windows_named(TITLE), [])
        with open(os.path.join(stand_in, "answer"), "w", encoding="ascii"):
            pass
        self.accessible_window()
        self.events.wait_for(self.first_row, "rows in the tree")
        self.assertEqual(self.copied(), answered(self.paths["image.png"]))

    def test_without_exiftool_the_box_comes_before_the_window_and_its_file(self):
        empty = tempfile.mkdtemp(dir=self.tmp.name)
        self.start([self.paths["image.png"]], self.folder(), empty)
        box = self.session.wait_for_window("ExifTool Not Found")
        self.assertEqual(self.session.windows_named(TITLE), [])
        self.session.wait_until_active(box)
        self.session.key("Return")
        self.accessible_window()
        self.assertEqual(self.events.wait_for(self.first_row, "the error row"),
                         "Failed to extract metadata: could not start 'exiftool': "
                         "no such program on the search path (PATH)")

    def holding_stand_in(self):
        """An exiftool that answers the probe at once and holds on to a file, beside a child of its
        own, until the file `go` is there, having written its and its child's process ids."""
        return self.stand_in(
            'for argument; do [ "$argument" = -ver ] && { echo 13.64; exit 0; }; done\n'
            'sleep 600 & echo $! > "$here/child"\n'
            'echo $$ > "$here/working"\n'
            'while [ ! -e "$here/go" ]; do sleep 0.05; done\n'
            + ANSWER)

    def process_ids(self, stand_in):
        def ids():
            try:
                with open(os.path.join(stand_in, "working"), encoding="ascii") as working, \
                        open(os.path.join(stand_in, "child"), encoding="ascii") as child:
                    return [int(f.read()) for f in (working, child)] if os.path.getsize(working.name) else None
            except (FileNotFoundError, ValueError):
                return None
        return self.session.wait_for(ids, "the stand-in's process ids")

    def test_escape_stops_a_long_extraction(self):
        """After a second a note says that Escape stops ExifTool, and a screen reader hears it;
        Escape then stops ExifTool's whole process group and the tree says so."""
        stand_in, path = self.holding_stand_in()
        self.events.heard.clear()
        self.start([self.paths["image.png"]], self.folder(), path)
        self.accessible_window()
        pids = self.process_ids(stand_in)
        note = self.events.wait_for(lambda: self.events.shown("notification"), "the note")
        self.assertEqual(note.name, NOTE)
        self.session.wait_until_active(self.window_id)
        self.session.key("Escape")
        self.assertEqual(self.events.wait_for(self.first_row, "the error row"),
                         "Failed to extract metadata: stopped before ExifTool answered")
        for pid in pids:
            self.session.wait_for(lambda: not os.path.exists(f"/proc/{pid}"), f"process {pid} to end")
        self.assertNotIn(NOTE, [c.name for c in children(self.window)])

    def test_commands_a_screen_reader_gives_while_exiftool_works_are_refused(self):
        """Help, the select button and the copy button, pressed through the accessibility bus while
        ExifTool works, open nothing and copy nothing; afterwards they work."""
        stand_in, path = self.holding_stand_in()
        self.start([self.paths["image.png"]], self.folder(), path)
        self.accessible_window()
        self.process_ids(stand_in)
        self.session.set_clipboard("before")
        for button in ("Help", "Select Image or Video", "Copy Output to Clipboard"):
            self.press(button)
        with open(os.path.join(stand_in, "go"), "w", encoding="ascii"):
            pass
        self.events.wait_for(self.first_row, "rows in the tree")
        self.assertEqual((self.session.windows_named(HELP), self.session.windows_named("Select Image or Video")),
                         ([], []))
        self.assertEqual(self.session.clipboard(), "before")
        self.assertEqual(self.copied(), answered(self.paths["image.png"]))
        self.press("Help")
        box = self.session.wait_for_window(HELP)
        self.session.wait_until_active(box)
        self.session.key("Return")
        self.session.wait_for(lambda: not self.session.windows_named(HELP), "help to close")


if __name__ == "__main__":
    VIEWER, DUMP = sys.argv.pop(1), sys.argv.pop(1)
    # pyatspi calls libatspi by its older names, and each call warns.
    unittest.main(warnings="ignore")
