"""kestrova.exe of the unpacked .zip under Wine, on a private X display with a window manager: with
the package's ExifTool the probe passes and the dark window shows with its logo and icon, a photo
chosen in the file dialog fills the tree, whose copy is the Linux program's text; a file named on
the command line after "--" opens, its name beginning with "-" and beyond the code page; without
ExifTool its box comes first; and a clean exit."""

import os
import subprocess

import windows_support as support

TITLE = support.package_support.TITLE
DIALOG = "Select Image or Video"


class TestWindow(support.UnpackedPackage):
    @classmethod
    def setUpClass(cls):
        cls.session = support.XSession().__enter__()
        cls.addClassCleanup(cls.session.__exit__, None, None, None)
        cls.display = cls.session.display
        super().setUpClass()

    def start(self, with_exiftool, arguments=(), cwd=None):
        """Starts the viewer with the package's ExifTool, or with none."""
        exiftool_dir = os.path.join(self.top, "bin", "windows")
        if not with_exiftool:
            os.rename(exiftool_dir, exiftool_dir + " away")
            self.addCleanup(os.rename, exiftool_dir + " away", exiftool_dir)
        self.session.wait_for(lambda: not self.session.windows_named(TITLE), "the last window to go")
        viewer = self.wine.start(os.path.join(self.top, "kestrova.exe"), *arguments, cwd=cwd or self.unrelated)
        self.addCleanup(support.package_support.stop, viewer)
        return viewer

    def choose_file(self, window, path):
        """Opens the file dialog with the select button (it holds the focus at start) and pastes
        the path into it: typed keys reach Wine only for the letters of the keyboard's layout."""
        self.session.wait_until_active(window)
        self.session.key("space")
        dialog = self.session.wait_for_window(DIALOG)
        owner = subprocess.Popen(["xclip", "-i", "-selection", "clipboard", "-quiet"], env=self.session.env,
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(support.package_support.stop, owner)
        owner.stdin.write(path.encode("utf-8"))
        owner.stdin.close()
        self.session.wait_for(lambda: self.session.clipboard() == path, "the path on the clipboard")
        self.session.wait_until_active(dialog)
        self.session.key("ctrl+v")
        self.session.key("Return")
        self.session.wait_for(lambda: not self.session.windows_named(DIALOG), "the dialog to close")

    def copy_to_clipboard(self, window, before):
        """Clicks the copy button until the clipboard holds something other than `before`."""
        def changed():
            text = self.session.clipboard()
            return text if text and text != before else None

        width, height = self.session.geometry(window)
        for _ in range(5):
            self.session.click(window, width // 2, height - 25)  # the copy button, the lowest row
            try:
                return self.session.wait_for(changed, "new clipboard text", timeout=6)
            except TimeoutError:
                pass
        raise TimeoutError("the clipboard kept its text after five clicks on the copy button")

    def close(self, viewer, window):
        # A click makes the window active again: Wine leaves the closed dialog's frame active.
        self.session.click(window, 5, 5)
        self.session.wait_until_active(window)
        self.session.key("alt+F4")
        viewer.wait(timeout=30)
        self.assertEqual(viewer.returncode, 0)

    def dark_share(self, window):
        """The share of the window's pixels that are near black."""
        shot = os.path.join(self.tmp, "window.png")
        self.session.tool("import", "-window", window, shot, check=True)
        data = subprocess.run(["convert", shot, "-depth", "8", "ppm:-"], capture_output=True, check=True,
                              timeout=30).stdout
        width, height, rows = support.package_support.read_ppm(data)
        dark = sum(1 for row in rows for pixel in row if max(pixel) < 0x30)
        return dark / (width * height)

    def test_window_fills_the_tree_through_exiftool_and_copies_it(self):
        viewer = self.start(with_exiftool=True)
        # ExifTool for Windows takes seconds to start under Wine; the window waits for its answer.
        window = self.session.wait_for(lambda: self.session.windows_named(TITLE), f"window '{TITLE}'", timeout=60)[0]
        self.assertEqual(self.session.windows_named("ExifTool Not Found"), [])
        self.assertEqual(self.session.geometry(window), (800, 700))
        self.assertGreater(support.package_support.painted_header_accent_pixels(self.session, window, self.tmp),
                           100)
        # Wine gives the window manager the window's icon at 16 and 32 pixels, so less cyan than on Linux.
        self.assertGreater(support.package_support.window_icon_accent_pixels(self.session, window), 50)
        self.assertGreater(self.dark_share(window), 0.5)

        # Chosen in the dialog, the path reaches ExifTool as Qt writes it, with forward slashes.
        photo = support.make_photo(os.path.join(self.tmp, support.AWKWARD_NAMES[2]))
        path = support.windows_path(photo)
        self.choose_file(window, path)
        copied = self.copy_to_clipboard(window, before=path).encode("utf-8")
        linux = support.host_dump(photo, cwd=self.unrelated)
        self.assertEqual(support.without_file_system_lines(copied), support.without_file_system_lines(linux.stdout))
        self.assertIn(f"System:FileName: {support.AWKWARD_NAMES[2]}\n".encode(), copied)
        self.close(viewer, window)
        self.assertEqual(os.listdir(self.unrelated), [])

    def test_a_file_after_double_dash_on_the_command_line(self):
        """What follows "--" is the file even when it begins with "-", read from the UTF-16 command
        line: "Ω" is in no ANSI code page of the West."""
        name = "-reverse \u03a9.jpg"
        folder = os.path.join(self.tmp, "named")
        os.makedirs(folder, exist_ok=True)
        photo = support.make_photo(os.path.join(folder, name))
        viewer = self.start(with_exiftool=True, arguments=("--", name), cwd=folder)
        window = self.session.wait_for(lambda: self.session.windows_named(TITLE), f"window '{TITLE}'", timeout=60)[0]
        self.session.set_clipboard("nothing copied yet")
        copied = self.copy_to_clipboard(window, before="nothing copied yet").encode("utf-8")
        linux = support.host_dump(photo, cwd=self.unrelated)
        self.assertEqual(support.without_file_system_lines(copied), support.without_file_system_lines(linux.stdout))
        self.assertIn(f"System:FileName: {name}\n".encode(), copied)
        self.close(viewer, window)

    def test_without_exiftool_the_box_comes_first(self):
        viewer = self.start(with_exiftool=False)
        box = self.session.wait_for_window("ExifTool Not Found")
        self.assertEqual(self.session.windows_named(TITLE), [])
        self.session.wait_until_active(box)
        self.session.key("Return")
        self.close(viewer, self.session.wait_for_window(TITLE))


if __name__ == "__main__":
    support.main()
