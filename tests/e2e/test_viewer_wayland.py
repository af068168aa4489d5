"""The viewer on Wayland, under a real headless compositor, on the screens laptops and desktops
commonly have: every control lies on the output below its panel, the title bar is dark, the
window names its desktop entry, and (under sway, whose keyboard wtype drives) every copy puts on
the Wayland clipboard exactly the text that X11 gets.

Runs in a session bus of its own:
    dbus-run-session -- python3 test_viewer_wayland.py VIEWER DUMP weston|sway|mutter
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import samples
from wayland_session import WINDOW_TITLE, Mutter, Sway, Weston, is_light, require_tools, wait_for

VIEWER = DUMP = COMPOSITOR = None
RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
APP_ID = "io.github.kestrova.Kestrova"
# Size, the compositor's integer output scale and Qt's own scale (for the fractional ones, which
# weston cannot give an output): 1366x768 at 125 %, the most common laptop screen at its usual
# scale; a netbook's; a desktop's at 150 % and at 200 %.
SCREENS = (("1366x768", 1, "1.25"), ("1024x600", 1, "1"), ("1920x1080", 1, "1.5"), ("1920x1080", 2, "1"))


def wayland_log(path):
    with open(path, encoding="utf-8", errors="replace") as log:
        return log.read()


def app_id_of(log):
    """The app id that the viewer gave its window, from its Wayland protocol log."""
    return re.findall(r'xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)', log)


class ViewerOnWayland(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.paths = samples.make_samples(cls.tmp.name)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def screen_name(self, size, scale, qt_scale):
        return f"{size} at {float(scale) * float(qt_scale):g}"

    def buttons_on_the_output(self, image, scale, top, bottom):
        """The three buttons' pixels in `image`, each whole, between rows `top` and `bottom`."""
        bands = image.button_bands(scale)
        self.assertEqual(len(bands), 3, f"buttons at {bands}")  # select, Help, copy
        select, help_button, copy = bands
        self.assertLess(select[3] - select[2], copy[3] - copy[2])  # the select button keeps its natural width
        for band in bands:
            self.assertGreaterEqual(band[0], top, f"a button at {band} above the room below the panel")
            self.assertLess(band[1], bottom - 1, f"a button at {band} beyond the output's edge")
            self.assertGreater(band[2], 0)
            self.assertLess(band[3], image.width - 1)
        return bands


class TestUnderWeston(ViewerOnWayland):
    """weston's desktop shell has a panel at the top and draws no title bars: Qt draws its own, as
    on GNOME."""

    def test_every_screen(self):
        for size, scale, qt_scale in SCREENS:
            with self.subTest(self.screen_name(size, scale, qt_scale)), \
                    Weston(size, scale, {"QT_SCALE_FACTOR": qt_scale}) as weston:
                log = os.path.join(weston.base, "viewer.log")
                with open(log, "w", encoding="utf-8") as stderr:
                    weston.start([VIEWER], cwd=RESOURCES, env={"WAYLAND_DEBUG": "client"}, stderr=stderr)
                pixels_per_point = scale * float(qt_scale)
                image = wait_for(lambda: (lambda shot: shot if len(shot.button_bands(pixels_per_point)) == 3 else None)(
                    weston.screenshot()), "the window on the screen")
                select, _, copy = self.buttons_on_the_output(image, pixels_per_point, weston.panel_height,
                                                             image.height)
                # The title bar Qt draws, above the select button and clear of the title and the
                # buttons of the bar, takes its colours from the theme: nothing light there.
                x = select[3] + (copy[3] - select[3]) // 3
                light = [y for y in range(weston.panel_height, select[0]) if is_light(image.pixel(x, y))]
                self.assertEqual(light, [], f"light pixels above the window at x={x}")
                self.assertEqual(app_id_of(wayland_log(log)), [APP_ID])


class TestUnderMutter(ViewerOnWayland):
    """GNOME's own compositor, with no panel of its own: the window still leaves room for GNOME's
    top bar, 32 logical pixels high. mutter has no output scale but 1 here; Qt scales itself."""

    def test_every_screen(self):
        for size, scale, qt_scale in SCREENS:
            qt_scale = str(float(qt_scale) * scale)
            with self.subTest(self.screen_name(size, 1, qt_scale)), \
                    Mutter(size, {"QT_SCALE_FACTOR": qt_scale}) as mutter:
                log = os.path.join(mutter.base, "viewer.log")
                with open(log, "w", encoding="utf-8") as stderr:
                    mutter.start([VIEWER], cwd=RESOURCES, env={"WAYLAND_DEBUG": "client"}, stderr=stderr)
                # Once a frame is drawn, the window has its size: the fit is made before the first paint.
                text = wait_for(lambda: (lambda t: t if re.search(r"wl_surface@\d+\.attach\(wl_buffer", t) else None)(
                    wayland_log(log)), "the window's first frame")
                self.assertEqual(app_id_of(text), [APP_ID])
                # The window's size, its title bar included, as the viewer last gave it to mutter.
                width, height = (int(side) for side in re.findall(
                    r"xdg_surface@\d+\.set_window_geometry\(-?\d+, -?\d+, (\d+), (\d+)\)", text)[-1])
                screen_width, screen_height = (int(side) for side in size.split("x"))
                self.assertLessEqual(width, screen_width)
                self.assertLessEqual(height, screen_height - 32)
                if qt_scale == "1.0":
                    self.assertEqual(width, 806)  # 800, and the borders of the title bar Qt draws


class TestUnderSway(ViewerOnWayland):
    """sway, with swaybar at the top, draws the title bar itself. It refuses to run as root, so the
    session runs it, the viewer and the tools as an unprivileged user."""

    def start_viewer(self, sway, *arguments):
        viewer, *_ = sway.reachable(VIEWER, os.path.join(RESOURCES, "Kestrova.png"),
                                            os.path.join(RESOURCES, "Kestrova.ico"))
        sway.start([viewer, *arguments], cwd=os.path.dirname(viewer))
        return wait_for(lambda: sway.window_titled(WINDOW_TITLE), "the viewer's window")

    def reachable_photo(self, sway):
        folder = os.path.join(sway.base, "samples")
        os.makedirs(folder, mode=0o755, exist_ok=True)
        photo = os.path.join(folder, "photo.jpg")
        shutil.copy2(self.paths["photo.jpg"], photo)
        os.chmod(photo, 0o644)
        samples.settle_access_time(photo)
        return photo

    def test_every_screen(self):
        for size, scale, qt_scale in SCREENS:
            with self.subTest(self.screen_name(size, scale, qt_scale)), \
                    Sway(size, scale, {"QT_SCALE_FACTOR": qt_scale}) as sway:
                window = self.start_viewer(sway)
                self.assertEqual(window["app_id"], APP_ID)
                self.assertEqual(window["type"], "floating_con")  # fixed in size, so floating
                room = sway.workspace_rect()  # the output below swaybar, in logical pixels
                rect, title = window["rect"], window["deco_rect"]
                self.assertGreaterEqual(rect["y"] - title["height"], room["y"])
                self.assertLessEqual(rect["y"] + rect["height"], room["y"] + room["height"])
                self.assertGreaterEqual(rect["x"], room["x"])
                self.assertLessEqual(rect["x"] + rect["width"], room["x"] + room["width"])
                pixels_per_point = scale * float(qt_scale)
                image = wait_for(lambda: (lambda shot: shot if len(shot.button_bands(pixels_per_point)) == 3 else None)(
                    sway.screenshot()), "the window's buttons on the screen")
                self.buttons_on_the_output(image, pixels_per_point, room["y"] * scale,
                                           (room["y"] + room["height"]) * scale)

    def test_another_output(self):
        """A second, smaller output, 1024x768 at 1.75 (585x438 logical): the window opened on it fits
        it, and so it does once that output turns (transform 90); moved to the large output, it
        has its whole size again, and moved back, it fits the small one again. The outputs lie
        apart: a window that overlaps two outputs is, to Qt 6.4, on the one it entered first."""
        with Sway("1366x768", 1) as sway:
            sway.tool("swaymsg", "create_output", check=True)
            sway.tool("swaymsg", "output HEADLESS-1 position 0 0", check=True)
            sway.tool("swaymsg", "output HEADLESS-2 mode 1024x768 scale 1.75 position 3000 2000", check=True)
            sway.tool("swaymsg", "focus output HEADLESS-2", check=True)
            self.start_viewer(sway)

            def fits(output):
                window, room = sway.window_titled(WINDOW_TITLE), sway.workspace_rect(output)
                rect, title = window["rect"], window["deco_rect"]["height"]
                return rect["width"] <= room["width"] and rect["height"] + title <= room["height"] and window

            wait_for(lambda: fits("HEADLESS-2"), "the window fitted to the small output")
            sway.tool("swaymsg", "output HEADLESS-2 transform 90", check=True)
            turned = wait_for(lambda: fits("HEADLESS-2"), "the window fitted to the turned output")
            self.assertLess(turned["rect"]["width"], 438)
            move = f'[app_id="{APP_ID}"] move container to output'
            sway.tool("swaymsg", f"{move} HEADLESS-1", check=True)
            wait_for(lambda: fits("HEADLESS-1") and sway.window_titled(WINDOW_TITLE)["rect"]["width"] > 800,
                     "the window's whole width on the large output")
            sway.tool("swaymsg", f"{move} HEADLESS-2", check=True)
            wait_for(lambda: fits("HEADLESS-2"), "the window fitted to the small output again")

    def keys_to_clipboard(self, sway, *keys, timeout=30.0):
        """Presses `keys` (as "ctrl+shift+c") in the viewer and returns the text they copied."""
        before = "nothing copied yet"
        sway.set_clipboard(before)
        sway.keys(*wtype_arguments(keys))
        return wait_for(lambda: (lambda text: text if text not in (None, before) else None)(sway.clipboard()),
                        f"clipboard text after {keys}", timeout)

    def test_every_copy(self):
        with Sway("1366x768", 1, {"QT_SCALE_FACTOR": "1.25"}) as sway:
            photo = self.reachable_photo(sway)
            whole = subprocess.run([DUMP, photo], capture_output=True, check=True, text=True).stdout
            self.start_viewer(sway, photo)
            wait_for(lambda: (sway.focused() or {}).get("name") == WINDOW_TITLE, "the viewer to take the focus")
            # Keys pressed while ExifTool works are dropped: Ctrl+Shift+C until the rows are there.
            for _ in range(10):
                try:
                    self.assertEqual(self.keys_to_clipboard(sway, "ctrl+shift+c", timeout=3), whole)
                    break
                except TimeoutError:
                    pass
            else:
                self.fail("no rows in the tree")
            first_block = whole.split("\n\n")[0] + "\n"
            first_tag = first_block.split("\n")[1]
            # Copying all gave the tree the focus: back to the select button and on to the tree,
            # onto the File group, and into it, onto its first tag.
            self.assertEqual(self.keys_to_clipboard(sway, "shift+Tab", "Tab", "ctrl+c"), first_block)
            self.assertEqual(self.keys_to_clipboard(sway, "Right", "Down", "ctrl+c"), first_tag)
            # The tree's menu, "Copy Value", its second item.
            self.assertEqual(self.menu_to_clipboard(sway, "Down", "Down", "Return"), first_tag.split(": ", 1)[1])
            # Tab on to Help and to the copy button, pressed with the space bar.
            self.assertEqual(self.keys_to_clipboard(sway, "Tab", "Tab", "space"), whole)

    def menu_to_clipboard(self, sway, *keys):
        """Opens the tree's menu with the Menu key and picks its item with `keys`, in one run of
        wtype: its keyboard goes when it ends, and Qt closes the menu then. The menu is on the
        screen within milliseconds; wtype waits half a second before the keys meant for it."""
        before = "nothing copied yet"
        sway.set_clipboard(before)
        sway.keys("-k", "Menu", "-s", "500", *wtype_arguments(keys))
        return wait_for(lambda: (lambda text: text if text not in (None, before) else None)(sway.clipboard()),
                        "clipboard text from the menu")


def wtype_arguments(keys):
    """wtype's arguments for keys named as "ctrl+shift+c": each pressed with its modifiers held."""
    arguments = []
    for combination in keys:
        *modifiers, key = combination.split("+")
        for modifier in modifiers:
            arguments += ["-M", modifier]
        arguments += ["-k", key]
        for modifier in reversed(modifiers):
            arguments += ["-m", modifier]
    return arguments


if __name__ == "__main__":
    VIEWER, DUMP, COMPOSITOR = sys.argv.pop(1), sys.argv.pop(1), sys.argv.pop(1)
    require_tools("exiftool", "convert", {"weston": "weston-screenshooter", "mutter": "mutter",
                                          "sway": "wtype"}[COMPOSITOR])
    unittest.main(defaultTest={"weston": "TestUnderWeston", "mutter": "TestUnderMutter",
                               "sway": "TestUnderSway"}[COMPOSITOR])
