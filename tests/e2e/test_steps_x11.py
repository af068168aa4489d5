"""Stepping through a folder of photos on a real X display, with the real ExifTool, as a screen
reader hears it: Ctrl+Down from photo to photo with the ISO row held, by hand or found with the
find bar, also over photos that lack it, the note at the last one, and the mouse's back button
over the tree.

Runs under the system Python, which has pyatspi, inside a session bus of its own:
    dbus-run-session -- /usr/bin/python3 test_steps_x11.py VIEWER DUMP
"""

import os
import subprocess
import sys
import tempfile
import unittest

import samples
from test_accessibility_x11 import Events, accessible_session
from x_session import WINDOW_TITLE, require_tools

VIEWER = DUMP = None
# Ten, so that kestrel_10 comes after kestrel_9 as a file manager shows them.
ISOS = (100, 200, 400, 800, 1600, 3200, 6400, 125, 250, 500)


class TestSteppingThroughAShoot(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        require_tools()
        cls.tmp = tempfile.TemporaryDirectory()
        cls.photos = samples.make_shoot(cls.tmp.name, ISOS)
        cls.session, _ = accessible_session()
        cls.events = Events()

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)
        cls.tmp.cleanup()

    def dump(self, path, *options):
        return subprocess.run([DUMP, *options, path], capture_output=True, check=True).stdout.decode("utf-8")

    def start(self, photo=None):
        viewer = subprocess.Popen([VIEWER, photo or self.photos[0]], cwd=self.tmp.name, env=self.session.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(viewer.wait)
        self.addCleanup(viewer.kill)
        window = self.session.wait_for_window(WINDOW_TITLE)
        self.session.wait_until_active(window)
        return window

    def copied(self, *keys):
        """Presses `keys` until they put a text into the clipboard, and returns it. Keys pressed
        while ExifTool works are dropped, and it may not have started yet: so a copy is either
        dropped or made from the file that was stepped to, and pressing them again is harmless."""
        for _ in range(30):
            before = "nothing copied yet"
            self.session.set_clipboard(before)
            self.session.key(*keys)
            try:
                return self.session.wait_for(lambda: (lambda text: text if text != before else None)(
                    self.session.clipboard()), f"clipboard text after {keys}", timeout=1)
            except TimeoutError:
                pass
        raise TimeoutError(f"{keys} copied nothing")

    def hold_the_iso_row(self, whole):
        """Makes the ISO row current by keyboard, from the tree's first row: down the closed
        groups to EXIF, open it, and down its tags."""
        blocks = whole.rstrip("\n").split("\n\n")
        group = next(i for i, block in enumerate(blocks) if block.startswith("--- EXIF ---\n"))
        tag = next(i for i, line in enumerate(blocks[group].split("\n")) if line.startswith("ExifIFD:ISO: "))
        self.session.key("Home", *["Down"] * group, "Right", *["Down"] * tag)

    def test_ctrl_down_through_the_folder(self):
        window = self.start()
        # Copying all gives the tree the focus.
        whole = self.copied("ctrl+shift+c")
        self.assertEqual(whole, self.dump(self.photos[0]))
        self.hold_the_iso_row(whole)
        self.assertEqual(self.copied("ctrl+c"), f"ExifIFD:ISO: {ISOS[0]}")

        for photo, iso in zip(self.photos[1:], ISOS[1:]):
            with self.subTest(photo):
                self.session.key("ctrl+Down")
                self.assertEqual(self.copied("ctrl+c"), f"ExifIFD:ISO: {iso}")
                self.assertEqual(self.copied("ctrl+shift+c"), self.dump(photo))

        # At the last photo nothing opens, and the note is heard.
        self.events.heard.clear()
        self.session.key("ctrl+Down")
        note = self.events.wait_for(lambda: self.events.shown("notification"), "the note")
        self.assertEqual(note.name, "Last file in this folder")
        self.assertEqual(self.copied("ctrl+shift+c"), self.dump(self.photos[-1]))

        # The mouse's back button over the tree's rows: the photo before, its ISO row current.
        x, y, width, height = self.session.placement(window)
        self.session.tool("xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height // 2), "click", "8",
                          check=True)
        self.assertEqual(self.copied("ctrl+c"), f"ExifIFD:ISO: {ISOS[-2]}")
        self.assertEqual(self.copied("ctrl+shift+c"), self.dump(self.photos[-2]))

    def test_photos_without_the_iso_row(self):
        """Held on ExifIFD:ISO, a photo that keeps its ISO in XMP alone has that row current instead,
        one with no ISO at all none; the next photo with ExifIFD:ISO has it current again."""
        folder = os.path.join(self.tmp.name, "mixed")
        os.mkdir(folder)
        photos = []
        for number, tags in enumerate((["-EXIF:ISO=100"], ["-XMP-exif:ISO=200"], [], ["-EXIF:ISO=400"]), start=1):
            path = os.path.join(folder, f"mixed_{number}.jpg")
            samples.run("convert", "-size", "64x48", f"xc:gray{number * 20}", path)
            samples.run("exiftool", "-q", "-overwrite_original", "-Make=Kestrova Optics", *tags, path)
            samples.settle_access_time(path)
            photos.append(path)
        self.start(photos[0])
        whole = self.copied("ctrl+shift+c")
        self.assertEqual(whole, self.dump(photos[0]))
        self.hold_the_iso_row(whole)
        self.assertEqual(self.copied("ctrl+c"), "ExifIFD:ISO: 100")
        self.session.key("ctrl+Down")
        self.assertEqual(self.copied("ctrl+c"), "XMP-exif:ISO: 200")
        self.session.key("ctrl+Down")
        self.assertEqual(self.copied("ctrl+shift+c"), self.dump(photos[2]))
        self.session.key("ctrl+Down")
        self.assertEqual(self.copied("ctrl+c"), "ExifIFD:ISO: 400")
        self.assertEqual(self.copied("ctrl+shift+c"), self.dump(photos[3]))

    def test_find_iso_then_ctrl_down_through_the_folder(self):
        """Ctrl+F "iso": the ISO row alone is shown, Down makes it current; it stays so from photo to
        photo, and "Copy Shown Rows" gives what kestrova-dump --find iso prints for each."""
        self.start()
        self.assertEqual(self.copied("ctrl+shift+c"), self.dump(self.photos[0]))
        self.session.key("ctrl+f")
        self.session.type("iso")
        self.session.key("Down")
        for photo, iso in zip(self.photos, ISOS):
            with self.subTest(photo):
                if photo != self.photos[0]:
                    self.session.key("ctrl+Down")
                self.assertEqual(self.copied("ctrl+c"), f"ExifIFD:ISO: {iso}")
                # The tree's menu: "Copy Shown Rows" after "Copy", "Copy Value" and "Copy All".
                self.assertEqual(self.copied("Menu", "Down", "Down", "Down", "Down", "Return"),
                                 self.dump(photo, "--find", "iso"))
        self.events.heard.clear()
        self.session.key("ctrl+Down")
        note = self.events.wait_for(lambda: self.events.shown("notification"), "the note")
        self.assertEqual(note.name, "Last file in this folder")
        self.assertEqual(self.copied("ctrl+c"), f"ExifIFD:ISO: {ISOS[-1]}")


if __name__ == "__main__":
    VIEWER, DUMP = sys.argv.pop(1), sys.argv.pop(1)
    # pyatspi calls libatspi by its older names, and each call warns.
    unittest.main(warnings="ignore")
