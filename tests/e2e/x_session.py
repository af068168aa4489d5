"""A private X display with a window manager, and the small X tools the tests drive it with."""

import os
import re
import shutil
import subprocess
import tempfile
import time


def project_version():
    """The version that project(VERSION) sets in the top CMakeLists.txt, as the programs have it."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt"),
              encoding="utf-8") as cmake:
        return re.search(r"^project\(Kestrova VERSION ([0-9.]+)", cmake.read(), re.MULTILINE).group(1)


def wait_for(condition, what, timeout=30.0):
    """What `condition` gives once it is true, asked every 50 ms; TimeoutError after `timeout` s."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise TimeoutError(f"no {what} within {timeout} s")


# The viewer window's title, which names the major version.
WINDOW_TITLE = f"Kestrova (v{project_version().split('.')[0]})"


class XSession:
    """Xvfb on a free display with openbox on it (without a window manager dialogs get no
    keyboard focus and fixed-size windows can be resized), with a screen of `size` pixels and
    `env` in the programs' environment."""

    def __init__(self, size="1280x1024", env=None):
        self.size = size
        self.extra_env = env or {}

    def __enter__(self):
        self.runtime = tempfile.TemporaryDirectory()
        self.home = tempfile.TemporaryDirectory()
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.size}x24",
                                      "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as display_number:
            self.display = ":" + display_number.readline().strip()
        os.chmod(self.runtime.name, 0o700)
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORMTHEME="generic",
                        XDG_RUNTIME_DIR=self.runtime.name, HOME=self.home.name, **self.extra_env)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.tool("xprop", "-root"), "window manager")
        return self

    def __exit__(self, *error):
        for process in (self.wm, self.xvfb):
            process.terminate()
            process.wait(timeout=10)
        self.runtime.cleanup()
        self.home.cleanup()

    def files_in_home(self):
        """Every file below the session's home folder, relative to it."""
        return sorted(os.path.relpath(os.path.join(folder, name), self.home.name)
                      for folder, _, names in os.walk(self.home.name) for name in names)

    def tool(self, *command, check=False):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise RuntimeError(f"{command} failed: {result.stderr}")
        return result.stdout

    wait_for = staticmethod(wait_for)

    def windows_named(self, name):
        pattern = "".join("\\" + c if c in ".[]()*+?{}|^$\\" else c for c in name)
        return self.tool("xdotool", "search", "--onlyvisible", "--name", f"^{pattern}$").split()

    def wait_for_window(self, name):
        return self.wait_for(lambda: self.windows_named(name), f"window '{name}'")[0]

    def wait_until_active(self, window):
        self.wait_for(lambda: self.tool("xdotool", "getactivewindow").strip() == window, "active window")

    def key(self, *keys):
        self.tool("xdotool", "key", "--clearmodifiers", *keys, check=True)

    def type(self, text):
        self.tool("xdotool", "type", "--delay", "2", text, check=True)

    def click(self, window, x, y):
        self.tool("xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1", check=True)

    def geometry(self, window):
        return self.placement(window)[2:]

    def placement(self, window):
        """Where the window's inside lies on the screen: x, y, width and height."""
        values = dict(line.strip().split(":", 1) for line in self.tool("xwininfo", "-id", window).splitlines()
                      if ":" in line)
        return tuple(int(values[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def frame_extents(self, window):
        """The window manager's frame around the window: left, right, top and bottom."""
        line = self.tool("xprop", "-id", window, "_NET_FRAME_EXTENTS")
        return tuple(int(number) for number in line.split("=", 1)[1].split(","))

    def clipboard(self):
        return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env, capture_output=True,
                              timeout=30).stdout.decode("utf-8")

    def set_clipboard(self, text):
        """Makes `text` the clipboard's, and waits until it is: xclip takes the clipboard from a
        process of its own, a moment after it is started."""
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode("utf-8"), env=self.env,
                       check=True, timeout=30)
        self.wait_for(lambda: self.clipboard() == text, "xclip to hold the clipboard")

    def screenshot(self, path):
        self.tool("import", "-window", "root", path, check=True)


def require_tools():
    missing = [tool for tool in ("Xvfb", "openbox", "xdotool", "xclip", "xprop", "exiftool") if not shutil.which(tool)]
    if missing:
        raise SystemExit(f"missing tools: {', '.join(missing)}")
