"""The viewer as a screen reader such as Orca reads it: from outside the process, through the real
accessibility bus (AT-SPI), on a real X display; and on a screen of the size and scale given,
where every control must lie on the screen.

Runs under the system Python, which has pyatspi, inside a session bus of its own:
    dbus-run-session -- /usr/bin/python3 test_accessibility_x11.py VIEWER DUMP [WIDTHxHEIGHT [SCALE]]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import pyatspi
from gi.repository import GLib

import samples
from x_session import WINDOW_TITLE, XSession, require_tools

VIEWER = DUMP = None
RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
SCREEN, SCALE = "1280x1024", "1"
TITLE = WINDOW_TITLE
CONTROLS = {  # role and name of each control of the window, top to bottom
    ("image", "Kestrova logo"), ("label", "Kestrova"), ("push button", "Select Image or Video"),
    ("tree", "Metadata"), ("push button", "Help"), ("push button", "Copy Output to Clipboard")}


def accessible_session(size="1280x1024", env=None):
    """An X session (entered) whose programs are always accessible, and the accessibility desktop."""
    session = XSession(size, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", **(env or {})}).__enter__()
    # The accessibility bus, which the session bus starts, belongs to this display and keeps its
    # socket in this session's runtime folder, apart from those of tests that run meanwhile.
    subprocess.run(["dbus-update-activation-environment", f"DISPLAY={session.display}",
                    f"XDG_RUNTIME_DIR={session.runtime.name}"], check=True, timeout=30)
    # The registry runs before the viewer asks for it, as on a desktop with a screen reader on.
    return session, pyatspi.Registry.getDesktop(0)


class Events:
    """The accessibility events the viewer sends, as a screen reader hears them."""

    def __init__(self):
        self.heard = []
        pyatspi.Registry.registerEventListener(self.heard.append, "object:state-changed:focused",
                                               "object:state-changed:showing")

    def pump(self, seconds=0.1):
        context = GLib.MainContext.default()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while context.iteration(False):
                pass
            time.sleep(0.02)

    def wait_for(self, condition, what, timeout=30.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.pump()
            value = condition()
            if value:
                return value
        raise TimeoutError(f"no {what} within {timeout} s")

    def focused(self, role):
        """The last object of `role` that took the focus."""
        return self.last_to_become("focused", role)

    def shown(self, role):
        """The last object of `role` that came on the screen."""
        return self.last_to_become("showing", role)

    def last_to_become(self, state, role):
        for event in reversed(self.heard):
            if event.type != f"object:state-changed:{state}" or event.detail1 != 1:
                continue
            try:
                if event.source.getRoleName() == role:
                    return event.source
            except GLib.Error:  # gone since, as the file dialog's parts are once it has closed
                pass
        return None


def children(accessible):
    accessible.clear_cache()
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def shown_children(accessible):
    """The children on the screen: a screen reader passes over the others (the closed find bar)."""
    return [child for child in children(accessible) if child.getState().contains(pyatspi.STATE_SHOWING)]


def action_names(accessible):
    action = accessible.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


class TestViewerThroughAtSpi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        require_tools()
        cls.tmp = tempfile.TemporaryDirectory()
        cls.paths = samples.make_samples(cls.tmp.name)
        cls.session, cls.desktop = accessible_session(SCREEN, {"QT_SCALE_FACTOR": SCALE})
        cls.events = Events()

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)
        cls.tmp.cleanup()

    def setUp(self):
        # Started where the logo is, as a development run takes it from its working folder.
        self.viewer = subprocess.Popen([VIEWER, self.paths["photo.jpg"]], cwd=RESOURCES, env=self.session.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop)
        self.window_id = self.session.wait_for_window(TITLE)
        self.window = self.events.wait_for(self.accessible_window, "accessible window")
        self.tree = self.control("tree", "Metadata")
        # The photo is shown once the tree has its rows.
        self.events.wait_for(lambda: self.rows() > 0, "rows in the tree")
        self.whole = subprocess.run([DUMP, self.paths["photo.jpg"]], capture_output=True, check=True,
                                    text=True).stdout
        self.session.wait_until_active(self.window_id)

    def stop(self):
        self.viewer.kill()
        self.viewer.wait()
        self.session.wait_for(lambda: not self.session.windows_named(TITLE), "the window to go")

    def accessible_window(self, name=TITLE, role=None):
        # The last test's viewer may still be listed a moment after it has gone.
        for application in children(self.desktop):
            try:
                if application.name == "kestrova" and application.get_process_id() == self.viewer.pid:
                    return next((w for w in children(application)
                                 if w.name == name and role in (None, w.getRoleName())), None)
            except GLib.Error:
                pass
        return None

    def control(self, role, name):
        return next(c for c in children(self.window) if (c.getRoleName(), c.name) == (role, name))

    def rows(self):
        self.tree.clear_cache()
        return self.tree.queryTable().nRows

    def key(self, *keys):
        self.events.heard.clear()
        self.session.key(*keys)

    def onto_the_first_tag(self):
        """From the select button into the tree, onto the File group, into it and onto its first tag."""
        self.key("Tab")
        self.events.wait_for(lambda: self.events.focused("table cell"), "a focused cell")
        self.key("Right")
        self.events.wait_for(lambda: self.rows() > 5, "the File group open")
        self.key("Down")
        self.events.wait_for(lambda: self.events.focused("table cell"), "a focused cell")

    def test_every_control_has_a_name(self):
        # The window is a frame named by its title, as a desktop's windows are.
        self.assertEqual((self.window.getRoleName(), self.window.name), ("frame", TITLE))
        shown = {(c.getRoleName(), c.name) for c in shown_children(self.window)}
        self.assertLessEqual(CONTROLS, shown)
        self.assertIn(("label", "Selected File: " + self.paths["photo.jpg"]), shown)
        for control in shown_children(self.window):
            with self.subTest(control.name):
                self.assertNotEqual(control.name, "")
                if control.getRoleName() in ("push button", "tree"):
                    self.assertNotEqual(control.description, "")  # what it does, and its key

    def test_a_tag_row_is_read_as_its_tag_and_value(self):
        first_tag, value = self.whole.split("\n")[1].split(": ", 1)
        # From the select button into the tree, onto the File group, into it and onto its first tag.
        self.key("Tab")
        cell = self.events.wait_for(lambda: self.events.focused("table cell"), "a focused cell")
        self.assertEqual(cell.name, "File")
        self.key("Right")
        self.events.wait_for(lambda: self.rows() > 5, "the File group open")
        self.key("Down")
        cell = self.events.wait_for(lambda: self.events.focused("table cell"), "a focused cell")
        self.assertEqual((cell.name, cell.description), (first_tag, value))
        table = self.tree.queryTable()
        self.assertEqual([table.getAccessibleAt(1, column).name for column in (0, 1)], [first_tag, value])

    def test_the_tree_menu(self):
        self.onto_the_first_tag()
        self.key("Menu")
        menu = self.events.wait_for(lambda: self.events.shown("popup menu"), "the tree's menu")
        items = children(menu)
        self.assertEqual([(item.getRoleName(), item.name) for item in items],
                         [("menu item", "Copy"), ("menu item", "Copy Value"), ("menu item", "Copy All"),
                          ("separator", ""), ("menu item", "Show Value…"), ("menu item", "Find…"), ("separator", ""),
                          ("menu item", "Show Raw Values"), ("menu item", "Show Tag IDs"), ("separator", ""),
                          ("menu item", "Next File"), ("menu item", "Previous File"), ("separator", ""),
                          ("menu item", "Compare With…")])
        # "Copy All", pressed through its action, as a screen reader does.
        self.session.set_clipboard("nothing copied yet")
        copy_all = items[2]
        copy_all.queryAction().doAction(action_names(copy_all).index("Press"))
        self.assertEqual(self.session.wait_for(lambda: self.session.clipboard() != "nothing copied yet"
                                               and self.session.clipboard(), "the copy"), self.whole)

    def test_show_value_and_the_tag_ids(self):
        """Return on a tag's row: Show Value's box, named by the tag's key, whose text a screen reader
        reads whole; Escape gives the focus back to the tree. Then "Show Tag IDs", pressed through its
        action as a screen reader presses it: the ID column, each tag read with its ID."""
        first_tag, value = self.whole.split("\n")[1].split(": ", 1)
        self.onto_the_first_tag()
        self.key("Return")
        self.events.wait_for(lambda: self.accessible_window("File:" + first_tag, "dialog"), "Show Value's box")
        text = self.events.wait_for(lambda: self.events.focused("text"), "the value's text")
        self.assertEqual(text.name, "Value")
        self.assertEqual(text.queryText().getText(0, -1), value)
        self.key("Escape")
        self.events.wait_for(lambda: self.events.focused("tree"), "the tree focused again")

        self.key("Menu")
        menu = self.events.wait_for(lambda: self.events.shown("popup menu"), "the tree's menu")
        ids = next(item for item in children(menu) if item.name == "Show Tag IDs")
        ids.queryAction().doAction(action_names(ids).index("Press"))
        table = self.tree.queryTable()
        self.events.wait_for(lambda: (self.tree.clear_cache(), table.nColumns)[1] == 3, "the ID column")
        self.key("Escape")  # the menu stays open after a press through the bus
        with_ids = subprocess.run([DUMP, "--ids", self.paths["photo.jpg"]], capture_output=True, check=True,
                                  text=True).stdout
        tag_id = with_ids.split("\n")[1].split(": ", 1)[0].split(" [", 1)[1].rstrip("]")
        self.assertEqual(table.getColumnHeader(1).name, "ID")
        self.assertEqual([(table.getAccessibleAt(1, c).name, table.getAccessibleAt(1, c).description)
                          for c in range(3)], [(first_tag, f"{value}, ID {tag_id}"), (tag_id, ""), (value, "")])

    def test_the_find_field_and_its_count(self):
        """Ctrl+F: the field takes the focus with its name; as one types, the count of the tags shown
        comes on the screen each time it changes, as a notification, which Orca reads out then."""
        self.key("ctrl+f")
        field = self.events.wait_for(lambda: self.events.focused("text"), "the focused find field")
        self.assertEqual(field.name, "Find tags")

        def tag_lines(text):
            return sum(1 for line in text.split("\n") if line and not line.startswith("--- "))

        found = subprocess.run([DUMP, "--find", "gps", self.paths["photo.jpg"]], capture_output=True, check=True,
                               text=True).stdout
        for keys, count in ((("g", "p", "s"), f"{tag_lines(found)} of {tag_lines(self.whole)} tags"),
                            (("z",), "No tags match")):
            self.key(*keys)
            notification = self.events.wait_for(lambda: self.events.shown("notification"), "the count's notification")
            self.events.wait_for(lambda: notification.name == count, f"the count '{count}'")
            self.assertEqual(notification.parent, field.parent)
        # With text in it, the field shows its clear button, which has a name too.
        clear = self.events.wait_for(lambda: [c for c in shown_children(field) if c.getRoleName() == "push button"],
                                     "the field's clear button")
        self.assertEqual([c.name for c in clear], ["Clear find text"])

    def test_a_step_is_heard(self):
        """Ctrl+Up to the photo's neighbour: a screen reader hears the new file's name and its place,
        which the file's label gives as its description too."""
        label = self.control("label", "Selected File: " + self.paths["photo.jpg"])
        self.assertEqual(label.description, "3 of 3 in this folder")  # clip.mp4, image.png, photo.jpg
        self.key("ctrl+Up")
        note = self.events.wait_for(lambda: self.events.shown("notification"), "the step's notification")
        self.assertEqual(note.name, "image.png, 2 of 3")
        label = self.events.wait_for(
            lambda: next((c for c in children(self.window) if c.name == "Selected File: " + self.paths["image.png"]),
                         None), "the label of the new file")
        self.assertEqual(label.description, "2 of 3 in this folder")

    def test_a_comparison_as_a_screen_reader_hears_it(self):
        """The tree's "Compare With…" and a copy of the photo with one tag changed and one removed:
        the bar's counts come on the screen as a notification, and each cell of a compared tag is
        read with its value, or as missing from one file."""
        folder = tempfile.mkdtemp(dir=self.tmp.name)
        copy = os.path.join(folder, "copy.jpg")
        shutil.copy2(self.paths["photo.jpg"], copy)
        samples.run("exiftool", "-q", "-overwrite_original", "-Make=Kestrova Labs", "-Model=", copy)
        self.key("Tab")
        self.events.wait_for(lambda: self.events.focused("table cell"), "a focused cell")
        self.key("Menu", "Up", "Return")  # its last item, as no file was shown before this one
        dialog = self.session.wait_for_window("Compare With")
        self.session.wait_until_active(dialog)
        self.session.type(copy)
        self.key("Return")
        notification = self.events.wait_for(lambda: self.events.shown("notification"), "the counts' notification")
        # The counts of kestrova-dump --compare, with the file's name: the bar is narrow.
        counts = subprocess.run([DUMP, "--compare", copy, self.paths["photo.jpg"]], capture_output=True,
                                text=True).stdout.split("\n")[0]
        self.assertTrue(counts.startswith(f"Compared with {copy}: "), counts)
        self.events.wait_for(lambda: notification.name == counts.replace(copy, "copy.jpg"), f"the counts '{counts}'")
        table = self.tree.queryTable()

        def cells(tag):
            self.tree.clear_cache()
            for row in range(self.rows()):
                if table.getAccessibleAt(row, 0).name == tag:
                    return [(cell.name, cell.description) for cell in (table.getAccessibleAt(row, c) for c in range(3))]
            return None

        self.assertEqual(cells("IFD0:Make"), [("IFD0:Make", "Different. This file: Kestrova Optics. Other file: "
                                                            "Kestrova Labs"), ("Kestrova Optics", ""),
                                              ("Kestrova Labs", "")])
        self.assertEqual(cells("IFD0:Model"), [("IFD0:Model", "Only in this file: KV-1"), ("KV-1", ""),
                                               ("not in the other file", "")])

    def test_every_control_lies_on_the_screen(self):
        # Where the accessibility bus says the controls are, in the screen's logical pixels.
        width, height = (int(side) / float(SCALE) for side in SCREEN.split("x"))
        for control in shown_children(self.window):
            with self.subTest(control.name):
                box = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                self.assertGreater(box.width * box.height, 0)
                self.assertTrue(0 <= box.x and box.x + box.width <= width + 0.5
                                and 0 <= box.y and box.y + box.height <= height + 0.5,
                                f"{(box.x, box.y, box.width, box.height)} beyond {width}x{height}")
        # The copy button takes a click where it is shown.
        box = self.control("push button", "Copy Output to Clipboard").queryComponent().getExtents(
            pyatspi.DESKTOP_COORDS)
        self.session.set_clipboard("nothing copied yet")
        self.session.tool("xdotool", "mousemove", "--sync", str(round((box.x + box.width / 2) * float(SCALE))),
                          str(round((box.y + box.height / 2) * float(SCALE))), "click", "1", check=True)
        self.assertEqual(self.session.wait_for(lambda: self.session.clipboard() != "nothing copied yet"
                                               and self.session.clipboard(), "the copy"), self.whole)

    def test_the_window_cannot_be_resized(self):
        before = self.session.placement(self.window_id)[2:]
        self.session.tool("xdotool", "windowsize", self.window_id, "2000", "2000", check=True)
        self.session.tool("xdotool", "windowsize", self.window_id, "300", "200", check=True)
        self.events.pump(0.5)
        self.assertEqual(self.session.placement(self.window_id)[2:], before)
        # Framed, it still lies on the screen.
        x, y, width, height = self.session.placement(self.window_id)
        left, right, top, bottom = self.session.frame_extents(self.window_id)
        screen_width, screen_height = (int(side) for side in SCREEN.split("x"))
        self.assertTrue(x - left >= 0 and y - top >= 0 and x + width + right <= screen_width
                        and y + height + bottom <= screen_height, (x, y, width, height))


if __name__ == "__main__":
    VIEWER, DUMP = sys.argv.pop(1), sys.argv.pop(1)
    if len(sys.argv) > 1 and "x" in sys.argv[1]:
        SCREEN = sys.argv.pop(1)
        if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
            SCALE = sys.argv.pop(1)
    # pyatspi calls libatspi by its older names, and each call warns.
    unittest.main(warnings="ignore")
