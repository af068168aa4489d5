"""The viewer end to end on a real X display: the real file dialog, ExifTool and clipboard."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import samples
from x_session import WINDOW_TITLE, XSession, require_tools

VIEWER = DUMP = DRAG_SOURCE = None
TITLE = WINDOW_TITLE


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

    def start_viewer(self, cwd, path_variable=None, arguments=()):
        env = dict(self.session.env)
        if path_variable is not None:
            env["PATH"] = path_variable
        viewer = subprocess.Popen([VIEWER, *arguments], cwd=cwd, env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE)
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
        """Clicks the copy button and returns what the clipboard then holds. The clipboard holds a
        text of its own first: what an earlier test left there is no copy."""
        width, height = self.session.geometry(window)
        self.assertEqual((width, height), (800, 700))
        before = "nothing copied yet"
        self.session.set_clipboard(before)
        self.session.wait_until_active(window)
        # On the slow sanitizer build a click that comes within moments of the file dialog closing
        # is now and then lost (the button never runs; a second later it never is), as is one made
        # while the window still finishes an extraction. Copying again changes nothing, so the
        # click is repeated rather than delayed by a guess.
        for _ in range(5):
            self.session.click(window, width // 2, height - 25)  # the copy button, the lowest row
            try:
                return self.session.wait_for(lambda: self.clipboard_other_than(before), "clipboard text", timeout=6)
            except TimeoutError:
                pass
        raise TimeoutError("no clipboard text after five clicks on the copy button")

    def dump(self, *paths):
        return subprocess.run([DUMP, *paths], capture_output=True, check=False).stdout.decode("utf-8")

    def keys_to_clipboard(self, window, *keys, timeout=30.0):
        """Presses `keys` in the window and returns the text they put into the clipboard."""
        before = "nothing copied yet"
        self.session.set_clipboard(before)
        self.session.wait_until_active(window)
        self.session.key(*keys)
        return self.session.wait_for(lambda: self.clipboard_other_than(before), f"clipboard text after {keys}", timeout)

    def clipboard_other_than(self, before):
        """The clipboard's text, or None while it is still `before`."""
        text = self.session.clipboard()
        return text if text != before else None

    def wait_for_rows(self, window):
        """Waits until the tree shows rows, and returns their text. Keys pressed while ExifTool works
        are dropped, and it may not have started yet, so Ctrl+Shift+C is pressed until it is heard."""
        for _ in range(10):
            try:
                return self.keys_to_clipboard(window, "ctrl+shift+c", timeout=3)
            except TimeoutError:
                pass
        raise TimeoutError("the tree shows no rows")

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

    def test_a_title_bar_for_a_fixed_window(self):
        # The class that the desktop entry's StartupWMClass names; no maximizing offered, and a
        # double click on the title bar (openbox's ToggleMaximize) changes neither size nor place.
        viewer = self.start_viewer(self.tmp.name)
        window = self.session.wait_for_window(TITLE)
        self.session.wait_until_active(window)
        entry = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "linux",
                             "io.github.kestrova.Kestrova.desktop.in")
        with open(entry, encoding="utf-8") as f:
            startup_class = re.search(r"^StartupWMClass=(.*)$", f.read(), re.MULTILINE).group(1)
        wm_class = self.session.tool("xprop", "-id", window, "WM_CLASS").split("=", 1)[1]
        self.assertEqual([part.strip().strip('"') for part in wm_class.split(",")][1], startup_class)
        actions = self.session.tool("xprop", "-id", window, "_NET_WM_ALLOWED_ACTIONS")
        self.assertIn("_NET_WM_ACTION_CLOSE", actions)
        self.assertIn("_NET_WM_ACTION_MINIMIZE", actions)
        self.assertNotIn("MAXIMIZE", actions)
        # The hints say so to any window manager: neither the maximize function (0x10) nor its
        # button (0x40) among the Motif hints' functions and decorations.
        motif = self.session.tool("xprop", "-id", window, "_MOTIF_WM_HINTS").split("=", 1)[1]
        _, functions, decorations, *_ = (int(field, 16) for field in motif.split(","))
        self.assertEqual((functions & 0x10, decorations & 0x40), (0, 0), motif)
        before = self.session.placement(window)
        x, y, width, _ = before
        top = self.session.frame_extents(window)[2]
        self.session.tool("xdotool", "mousemove", "--sync", str(x + width // 3), str(y - top // 2),
                          "click", "--repeat", "2", "--delay", "100", "1", check=True)
        # openbox takes requests in order: once it has minimized the window, asked after the
        # double click, it has done what it does with the double click.
        self.session.tool("xdotool", "windowminimize", "--sync", window, check=True)
        self.assertNotIn("MAXIMIZED", self.session.tool("xprop", "-id", window, "_NET_WM_STATE"))
        self.session.tool("xdotool", "windowactivate", "--sync", window, check=True)
        self.assertEqual(self.session.placement(window), before)
        self.close(viewer, window)

    def test_a_file_named_on_the_command_line(self):
        # A relative name, from the folder it is started in; Ctrl+Shift+C copies the whole tree.
        folder, name = os.path.split(self.paths["photo.jpg"])
        viewer = self.start_viewer(folder, arguments=[name, "ignored.jpg"])
        window = self.session.wait_for_window(TITLE)
        copied = self.wait_for_rows(window)
        self.assertEqual(copied, self.dump(self.paths["photo.jpg"]))
        self.assertIn(f"SourceFile: {self.paths['photo.jpg']}\n", copied)
        self.close(viewer, window)

    def test_a_folder_named_on_the_command_line_opens_the_dialog_there(self):
        folder, name = os.path.split(self.paths["image.png"])
        viewer = self.start_viewer(self.tmp.name, arguments=[folder])
        dialog = self.session.wait_for_window("Select Image or Video")
        self.session.wait_until_active(dialog)
        self.session.type(name)  # a bare name: the dialog is in that folder
        self.session.key("Return")
        window = self.session.wait_for_window(TITLE)
        self.assertEqual(self.wait_for_rows(window), self.dump(self.paths["image.png"]))
        self.close(viewer, window)

    def test_only_the_keyboard(self):
        viewer = self.start_viewer(self.tmp.name)
        window = self.session.wait_for_window(TITLE)
        self.session.wait_until_active(window)
        self.session.key("ctrl+o")
        dialog = self.session.wait_for_window("Select Image or Video")
        self.session.wait_until_active(dialog)
        self.session.type(self.paths["photo.jpg"])
        self.session.key("Return")
        whole = self.dump(self.paths["photo.jpg"])
        self.assertEqual(self.wait_for_rows(window), whole)
        first_block = whole.split("\n\n")[0] + "\n"
        first_tag = first_block.split("\n")[1]
        # Copying all gave the tree the focus. Back to the select button and on to the tree, onto
        # the File group: Ctrl+C copies its block; into it, onto its first tag: its line; the
        # tree's menu, "Copy Value" (the second item): the value.
        self.assertEqual(self.keys_to_clipboard(window, "shift+Tab", "Tab", "ctrl+c"), first_block)
        self.assertEqual(self.keys_to_clipboard(window, "Right", "Down", "ctrl+c"), first_tag)
        self.assertEqual(self.keys_to_clipboard(window, "Menu", "Down", "Down", "Return"), first_tag.split(": ", 1)[1])
        # "Copy All", the third.
        self.assertEqual(self.keys_to_clipboard(window, "shift+F10", "Down", "Down", "Down", "Return"), whole)
        self.session.key("F1")
        box = self.session.wait_for_window("Help - Log Folder Location Guide")
        self.session.wait_until_active(box)
        self.session.key("Return")
        self.session.wait_for(lambda: not self.session.windows_named("Help - Log Folder Location Guide"), "help to close")
        self.close(viewer, window)

    def test_copy_shown_rows_as_kestrova_dump_finds(self):
        """Ctrl+F and a text: the tree's "Copy Shown Rows" gives, byte for byte, what
        kestrova-dump --find prints for that text; Copy All still the whole tree."""
        folder, name = os.path.split(self.paths["photo.jpg"])
        viewer = self.start_viewer(folder, arguments=[name])
        window = self.session.wait_for_window(TITLE)
        whole = self.wait_for_rows(window)
        for text in ("kestrel MEADOW", "gps"):
            with self.subTest(text):
                found = subprocess.run([DUMP, "--find", text, self.paths["photo.jpg"]], capture_output=True,
                                       check=True).stdout.decode("utf-8")
                self.assertTrue(found and found != whole)
                self.session.key("ctrl+f", "ctrl+a")
                self.session.type(text)
                # Down to the first tag shown, its menu, and "Copy Shown Rows" after "Copy", "Copy Value"
                # and "Copy All".
                self.assertEqual(self.keys_to_clipboard(window, "Down", "Menu", "Down", "Down", "Down", "Down",
                                                        "Return"), found)
        self.assertEqual(self.keys_to_clipboard(window, "ctrl+shift+c"), whole)
        self.close(viewer, window)

    def copied_all(self, window, expected):
        """Presses Ctrl+Shift+C until the clipboard holds `expected`, and returns what it last held:
        the key is dropped while ExifTool reads the file again."""
        text = None
        for _ in range(10):
            try:
                text = self.keys_to_clipboard(window, "ctrl+shift+c", timeout=3)
            except TimeoutError:
                continue
            if text == expected:
                break
        return text

    def test_whole_values_and_the_views_as_kestrova_dump_prints_them(self):
        """A photo with a 419-character caption and a position, made with ExifTool: Copy Value gives
        the caption whole and the find bar finds its last word; with the raw values and the tag IDs
        on, Copy All gives, byte for byte, what kestrova-dump --ids --raw prints, the IDs and the
        decimal position in it; the next file of the folder comes with both views still on."""
        folder = tempfile.mkdtemp(dir=self.tmp.name)
        first, second = (samples.make_caption_photo(os.path.join(folder, name))
                         for name in ("kestrel_1.jpg", "kestrel_2.jpg"))
        found = self.dump("--find", "kandahar", first)
        self.assertEqual(found.count("\n"), 2, found)
        self.assertIn("XMP-dc:Description: " + samples.CAPTION[:200] + " ... [truncated]\n", found)
        viewer = self.start_viewer(folder, arguments=["kestrel_1.jpg"])
        window = self.session.wait_for_window(TITLE)
        self.assertEqual(self.wait_for_rows(window), self.dump(first))
        self.session.key("ctrl+f")
        self.session.type("kandahar")
        # Down to the one tag shown, the caption's; its menu: "Copy Value", the second item, and
        # "Copy Shown Rows", the fourth.
        caption = self.keys_to_clipboard(window, "Down", "Menu", "Down", "Down", "Return")
        self.assertEqual((len(caption), caption), (419, samples.CAPTION))
        self.assertEqual(self.keys_to_clipboard(window, "Menu", "Down", "Down", "Down", "Down", "Return"), found)
        # Escape clears the text and then closes the bar; the tree's menu from its end: "Show Raw
        # Values" before "Show Tag IDs", "Next File", "Previous File" and "Compare With…".
        self.session.key("ctrl+f", "Escape", "Escape", "Menu", "Up", "Up", "Up", "Up", "Up", "Return")
        self.assertEqual(self.copied_all(window, self.dump("--raw", first)), self.dump("--raw", first))
        self.session.key("Menu", "Up", "Up", "Up", "Up", "Return")
        both = self.dump("--ids", "--raw", first)
        self.assertEqual(self.copied_all(window, both), both)
        self.assertIn("IFD0:Orientation [0x0112]: Rotate 90 CW\nIFD0:Orientation#: 6\n", both)
        self.assertIn("GPSPosition#: " + samples.POSITION + "\n", both)
        self.session.key("ctrl+Down")
        both = self.dump("--ids", "--raw", second)
        self.assertEqual(self.copied_all(window, both), both)
        self.close(viewer, window)

    def test_compare_with_a_copy_as_kestrova_dump_compares(self):
        """A photo compared with its copy, one tag changed and one removed, through the tree's menu
        and the real file dialog: Copy All gives, byte for byte, what kestrova-dump --compare
        prints for the photo; with "Show All Tags" what --all prints; ended, the photo's own text."""
        folder = tempfile.mkdtemp(dir=self.tmp.name)
        photo, copy = os.path.join(folder, "hover.jpg"), os.path.join(folder, "hover copy.jpg")
        shutil.copy2(self.paths["photo.jpg"], photo)
        shutil.copy2(self.paths["photo.jpg"], copy)
        samples.run("exiftool", "-q", "-overwrite_original", "-Make=Kestrova Labs", "-Model=", copy)
        for path in (photo, copy):
            samples.settle_access_time(path)
        compared = {arguments: subprocess.run([DUMP, "--compare", copy, *arguments, photo], capture_output=True,
                                              check=False) for arguments in ((), ("--all",))}
        self.assertEqual([result.returncode for result in compared.values()], [1, 1])
        compared = {arguments: result.stdout.decode("utf-8") for arguments, result in compared.items()}
        self.assertIn("< IFD0:Make: Kestrova Optics\n> IFD0:Make: Kestrova Labs\n< IFD0:Model: KV-1\n",
                      compared[()])
        self.assertNotIn("FileName", compared[()])
        self.assertIn("System:FileName: hover.jpg\n", compared[("--all",)])

        viewer = self.start_viewer(folder, arguments=["hover.jpg"])
        window = self.session.wait_for_window(TITLE)
        whole = self.wait_for_rows(window)
        self.assertEqual(whole, self.dump(photo))
        # The tree's menu, its last item "Compare With…": no file was shown before this one.
        self.session.key("Menu", "Up", "Return")
        dialog = self.session.wait_for_window("Compare With")
        self.session.wait_until_active(dialog)
        self.session.type(copy)
        self.session.key("Return")
        self.session.wait_for(lambda: not self.session.windows_named("Compare With"), "dialog to close")
        self.assertEqual(self.wait_for_rows(window), compared[()])
        self.assertEqual(self.copy_to_clipboard(window), compared[()])
        # Back from the tree past the bar's close button to "Show All Tags", and the space bar;
        # Escape in the bar ends the comparison.
        self.assertEqual(self.keys_to_clipboard(window, "shift+Tab", "shift+Tab", "space", "ctrl+shift+c"),
                         compared[("--all",)])
        self.assertEqual(self.keys_to_clipboard(window, "Escape", "ctrl+shift+c"), whole)
        self.close(viewer, window)

    def drag(self, window, *items):
        """Drags `items` (files, or after "--text" a text) from another program onto the viewer's
        tree. Returns what that program was answered, "copied" or "refused", and for "copied" the
        rows the tree then shows. The program stays until then: the viewer takes the files from
        it only once they have been dropped."""
        with subprocess.Popen([DRAG_SOURCE, *items], env=self.session.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True) as source:
            try:
                source_window = self.session.wait_for_window("Kestrova drag source")
                self.session.tool("xdotool", "windowmove", "--sync", source_window, "0", "0", check=True)
                x, y, width, height = self.session.placement(window)
                self.session.tool("xdotool", "mousemove", "--sync", "80", "80", "mousedown", "1", check=True)
                for step in range(1, 11):  # moved on by steps, as a hand does, onto the middle of the tree
                    self.session.tool("xdotool", "mousemove", "--sync", str(80 + (x + width // 2 - 80) * step // 10),
                                      str(80 + (y + height // 2 - 80) * step // 10), check=True)
                self.session.tool("xdotool", "mouseup", "1", check=True)
                answer = source.stdout.readline().strip()
                self.session.tool("xdotool", "windowactivate", "--sync", window, check=True)
                return answer, self.wait_for_rows(window) if answer == "copied" else None
            finally:
                source.kill()
                self.session.wait_for(lambda: not self.session.windows_named("Kestrova drag source"),
                                      "the drag source to go")

    def test_drops_from_another_program(self):
        viewer = self.start_viewer(self.tmp.name)
        window = self.session.wait_for_window(TITLE)
        self.session.tool("xdotool", "windowmove", "--sync", window, "300", "100", check=True)
        # Neither a text nor a folder is taken.
        self.assertEqual(self.drag(window, "--text", self.paths["photo.jpg"]), ("refused", None))
        self.assertEqual(self.drag(window, self.tmp.name), ("refused", None))
        # Of several files the first is shown.
        self.assertEqual(self.drag(window, self.paths["image.png"], self.paths["photo.jpg"]),
                         ("copied", self.dump(self.paths["image.png"])))
        self.close(viewer, window)

    def test_input_made_during_an_extraction_is_dropped(self):
        # A stand-in exiftool that answers the probe at once and takes a few seconds over a file.
        stand_in_dir = tempfile.mkdtemp(dir=self.tmp.name)
        working = os.path.join(stand_in_dir, "working")
        with open(os.path.join(stand_in_dir, "exiftool"), "w", encoding="utf-8") as script:
            script.write("#!/bin/sh\n"
                         "for argument; do [ \"$argument\" = -ver ] && { echo 12.57; exit 0; }; done\n"
                         f"echo > '{working}'\n"
                         "sleep 4\n"
                         "for last; do :; done\n"
                         "printf '[{\"SourceFile\": \"%s\", \"File:FileType\": \"PNG\"}]\\n' \"$last\"\n")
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
                                                         f"SourceFile: {self.paths['image.png']}\n")
        self.assertEqual(self.session.windows_named("Select Image or Video"), [])
        self.close(viewer, window)

    def test_a_name_that_is_not_utf8_on_the_command_line(self):
        # Its bytes reach ExifTool as they are, not as "\ufffd\ufffd.jpg", which names no file.
        folder = tempfile.mkdtemp(dir=self.tmp.name)
        name = b"\xff\xfe.jpg"
        shutil.copy2(self.paths["photo.jpg"], os.path.join(os.fsencode(folder), name))
        dumped = subprocess.run([DUMP, os.path.join(os.fsencode(folder), name)], capture_output=True,
                                check=False).stdout.decode("utf-8")
        viewer = self.start_viewer(folder, arguments=[name])
        window = self.session.wait_for_window(TITLE)
        copied = self.wait_for_rows(window)
        self.assertIn("--- EXIF ---\n", copied)
        self.assertEqual(copied, dumped)
        self.close(viewer, window)

    def slow_stand_in(self):
        """A stand-in exiftool that answers the probe at once, and a file whose name holds "slow"
        only once the file `go` is there, having written its process id to `working`; any other
        file at once. Returns the value for PATH and the stand-in's folder."""
        folder = tempfile.mkdtemp(dir=self.tmp.name)
        with open(os.path.join(folder, "exiftool"), "w", encoding="utf-8") as script:
            script.write("#!/bin/sh\n"
                         "for argument; do [ \"$argument\" = -ver ] && { echo 12.57; exit 0; }; done\n"
                         "case \"$*\" in *slow*) echo $$ > \"$0.working\";"
                         " while [ ! -e \"$0.go\" ]; do sleep 0.05; done ;; esac\n"
                         "echo '[{\"SourceFile\": \"a.png\", \"File:FileType\": \"PNG\"}]'\n")
        os.chmod(os.path.join(folder, "exiftool"), 0o755)
        return folder + os.pathsep + os.environ["PATH"], os.path.join(folder, "exiftool")

    def window_pixels(self, window):
        """The window's inside as the screen shows it: one bytes object per row of pixels."""
        width, height = self.session.geometry(window)
        pixels = subprocess.run(["import", "-window", window, "-depth", "8", "rgb:-"], env=self.session.env,
                                capture_output=True, check=True, timeout=30).stdout
        self.assertEqual(len(pixels), width * height * 3)
        return [pixels[row * width * 3:(row + 1) * width * 3] for row in range(height)]

    def test_while_exiftool_works_the_window_shows_the_new_file_and_answers(self):
        path_variable, stand_in = self.slow_stand_in()
        slow = os.path.join(tempfile.mkdtemp(dir=self.tmp.name), "slow.png")
        shutil.copy(self.paths["image.png"], slow)
        viewer = self.start_viewer(self.tmp.name, path_variable, arguments=[self.paths["image.png"]])
        window = self.session.wait_for_window(TITLE)
        self.session.tool("xdotool", "windowmove", "--sync", window, "300", "100", check=True)
        self.wait_for_rows(window)
        self.session.tool("xdotool", "mousemove", "0", "0", check=True)
        before = self.window_pixels(window)  # the first file's label over its rows

        self.session.key("ctrl+o")  # copying gave the tree the focus
        dialog = self.session.wait_for_window("Select Image or Video")
        self.session.wait_until_active(dialog)
        self.session.type(slow)
        self.session.key("Return")
        self.session.wait_for(lambda: os.path.exists(stand_in + ".working"), "the extraction to start")
        # While ExifTool works the window is painted anew: the label changes and the tree empties.
        during = self.session.wait_for(lambda: (lambda now: now if now != before else None)(self.window_pixels(window)),
                                       "the window to show the new file")
        # It repaints what another window uncovers.
        with subprocess.Popen([DRAG_SOURCE, "--text", "x"], env=self.session.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL) as cover:
            try:
                cover_window = self.session.wait_for_window("Kestrova drag source")
                x, y, width, height = self.session.placement(window)
                self.session.tool("xdotool", "windowmove", "--sync", cover_window, str(x + width // 2),
                                  str(y + height // 2), check=True)
                self.session.wait_for(lambda: self.window_pixels(window) != during, "the window to be covered")
            finally:
                cover.kill()
        self.session.wait_for(lambda: self.window_pixels(window) == during, "the window to be painted again")
        # It takes no input: neither the space bar on the select button (the dialog) nor a click on
        # the copy button.
        self.session.set_clipboard("before")
        self.session.wait_until_active(window)
        width, height = self.session.geometry(window)
        self.session.key("space")
        self.session.click(window, width // 2, height - 25)
        self.session.tool("xdotool", "mousemove", "0", "0", check=True)

        with open(stand_in + ".go", "w", encoding="utf-8"):
            pass
        self.wait_for_extraction_end(viewer)
        self.assertEqual(self.session.windows_named("Select Image or Video"), [])
        self.assertEqual(self.session.clipboard(), "before")
        # The new label was the one shown meanwhile. With the same rows in the tree for both
        # files, the label's are the first run of rows in which the window differs from the first
        # file's, above the tree (whose rows may differ in which is selected); they are alike
        # during and after.
        after = self.window_pixels(window)
        differing = [row for row in range(len(after)) if after[row] != before[row]]
        self.assertTrue(differing)
        label_rows = [row for row in differing if row - differing[0] == differing.index(row)]
        self.assertEqual([during[row] for row in label_rows], [after[row] for row in label_rows])
        self.assertNotEqual([during[row] for row in label_rows], [before[row] for row in label_rows])
        self.close(viewer, window)

    def test_closing_the_window_while_exiftool_works_stops_it(self):
        path_variable, stand_in = self.slow_stand_in()
        viewer = self.start_viewer(self.tmp.name, path_variable)
        window = self.session.wait_for_window(TITLE)
        slow = os.path.join(tempfile.mkdtemp(dir=self.tmp.name), "slow.png")
        shutil.copy(self.paths["image.png"], slow)
        self.choose_file(window, slow)
        self.session.wait_for(lambda: os.path.exists(stand_in + ".working"), "the extraction to start")
        with open(stand_in + ".working", encoding="ascii") as working:
            pid = self.session.wait_for(lambda: working.read().strip(), "the stand-in's process id")
        # At once, not once ExifTool's 30 seconds are over.
        self.session.wait_until_active(window)
        self.session.key("alt+F4")
        out, err = viewer.communicate(timeout=15)
        self.assertEqual((viewer.returncode, out, err), (0, b"", b""))
        self.session.wait_for(lambda: not os.path.exists(f"/proc/{pid}"), "the stand-in to end")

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
    VIEWER, DUMP, DRAG_SOURCE = sys.argv.pop(1), sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
