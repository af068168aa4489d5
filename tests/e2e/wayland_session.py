"""Headless Wayland compositors for the viewer's tests: weston (with its panel; Qt draws the title
bar, as on GNOME), sway (run, with every client, as an unprivileged user) and mutter (GNOME's own).

Each session has a runtime folder of its own (mode 700) and ends the compositor it started, by its
process id. The test itself runs in a session bus of its own (dbus-run-session); sway's clients,
which run as another user, get one of their own from the session.
"""

import glob
import json
import os
import pwd
import shutil
import subprocess
import tempfile

from x_session import WINDOW_TITLE, wait_for  # noqa: F401  (the tests take them from here)

# The theme's accent, on the buttons: their fill, hover, pressed and focus colours.
ACCENTS = ((0x00, 0xbc, 0xd4), (0x4d, 0xd0, 0xe1), (0x00, 0x97, 0xa7), (0xb2, 0xeb, 0xf2))


def stop(process):
    """Ends `process`, which this session started, and waits for it."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Image:
    """A screenshot (PNG or PPM) as rows of RGBA pixels, by way of ImageMagick."""

    def __init__(self, path):
        with open(path, "rb") as f:
            header = f.read(64)
        if header.startswith(b"\x89PNG"):
            self.width, self.height = int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")
        else:  # PPM: P6, width, height, maximum
            self.width, self.height = (int(field) for field in header.split()[1:3])
        self.pixels = subprocess.run(["convert", path, "-alpha", "opaque", "-depth", "8", "rgba:-"], check=True,
                                     capture_output=True, timeout=60).stdout
        assert len(self.pixels) == 4 * self.width * self.height

    def pixel(self, x, y):
        i = 4 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def accent_count(self, y):
        # Each pixel's alpha is 0xff, so a colour and its alpha match only at a pixel's start.
        row = self.pixels[4 * y * self.width:4 * (y + 1) * self.width]
        return sum(row.count(bytes(accent) + b"\xff") for accent in ACCENTS)

    def button_bands(self, scale):
        """The rows the theme's buttons take, as (top, bottom, left, right) per button, top to bottom:
        runs of rows with more accent pixels than the logo, 80 logical pixels wide, can hold, at
        least 15 logical pixels high (the line under the tree's header is not a button)."""
        bands, start = [], None
        for y in range(self.height + 1):
            if y < self.height and self.accent_count(y) > 90 * scale:
                if start is None:
                    start = y
            elif start is not None:
                # A button's text may leave a row or two with fewer; they belong to the same button.
                if bands and start - bands[-1][1] <= 3 * scale:
                    bands[-1] = (bands[-1][0], y - 1)
                else:
                    bands.append((start, y - 1))
                start = None
        result = []
        for top, bottom in bands:
            if bottom - top + 1 < 15 * scale:
                continue
            xs = [x for x in range(self.width) if any(is_accent(self.pixel(x, y)) for y in (top + 2, bottom - 2))]
            result.append((top, bottom, min(xs), max(xs)))
        return result


def is_accent(rgb):
    return rgb in ACCENTS


def is_light(rgb):
    return min(rgb) >= 0xa0


class Compositor:
    """What the three sessions share: the runtime folder, the clients' environment, the end."""

    socket = "wayland-kestrova"

    def __init__(self, env=None):
        self.extra_env = env or {}
        self.processes = []

    def make_folders(self, owner=None):
        # Under /tmp, so that another user can reach what is meant for it.
        self.base = tempfile.mkdtemp(prefix="kestrova-wayland-", dir="/tmp")
        self.runtime = os.path.join(self.base, "runtime")
        self.home = os.path.join(self.base, "home")
        os.mkdir(self.runtime, 0o700)
        os.mkdir(self.home, 0o700)
        if owner is not None:
            os.chmod(self.base, 0o755)
            for folder in (self.runtime, self.home):
                os.chown(folder, owner.pw_uid, owner.pw_gid)
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
                    "XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": self.socket,
                    "QT_QPA_PLATFORM": "wayland", "QT_QPA_PLATFORMTHEME": "generic",
                    "LANG": os.environ.get("LANG", "C.UTF-8"), **self.extra_env}
        if "DBUS_SESSION_BUS_ADDRESS" in os.environ and owner is None:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["DBUS_SESSION_BUS_ADDRESS"]

    def start(self, command, env=None, stderr=subprocess.DEVNULL, **kwargs):
        process = subprocess.Popen(command, env=dict(self.env, **(env or {})), stdout=subprocess.DEVNULL,
                                   stderr=stderr, **kwargs)
        self.processes.append(process)
        return process

    def wait_for_socket(self):
        wait_for(lambda: os.path.exists(os.path.join(self.runtime, self.socket)), "Wayland socket")

    def __exit__(self, *error):
        for process in reversed(self.processes):
            stop(process)
        shutil.rmtree(self.base, ignore_errors=True)

    def tool(self, *command, check=False):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=60)
        if check and result.returncode != 0:
            raise RuntimeError(f"{command} failed: {result.stderr}")
        return result.stdout


class Weston(Compositor):
    """weston's headless output of `size` pixels at the integer output `scale`, with its desktop shell and
    the panel at the top; started with --debug, so that weston-screenshooter may take pictures."""

    def __init__(self, size, scale=1, env=None):
        super().__init__(env)
        self.size, self.scale = size, scale

    def __enter__(self):
        self.make_folders()
        config = os.path.join(self.base, "weston.ini")
        with open(config, "w", encoding="utf-8") as ini:
            ini.write("[core]\nrequire-input=false\n"
                      "[shell]\npanel-position=top\nbackground-color=0xff002244\nlocking=false\n"
                      "animation=none\nstartup-animation=none\nclose-animation=none\nfocus-animation=none\n")
        # weston takes the output's size in logical pixels.
        width, height = (int(side) // self.scale for side in self.size.split("x"))
        self.compositor = self.start(["weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
                                      f"--width={width}", f"--height={height}", f"--scale={self.scale}",
                                      f"--socket={self.socket}", f"--config={config}", "--idle-time=0"])
        self.wait_for_socket()
        # The panel is drawn by a client of the shell's, a moment later; its height is what the
        # screenshot shows at the top, in the output's pixels.
        self.panel_height = wait_for(self.measure_panel, "weston's panel")
        return self

    def measure_panel(self):
        image = self.screenshot()
        background = image.pixel(image.width // 2, image.height - 1)
        height = next((y for y in range(image.height) if image.pixel(image.width // 2, y) == background), 0)
        return height if 0 < height < image.height // 4 else None

    def screenshot(self):
        folder = tempfile.mkdtemp(dir=self.base)
        subprocess.run(["weston-screenshooter"], env=self.env, cwd=folder, capture_output=True, timeout=60)
        shots = glob.glob(os.path.join(folder, "*.png"))
        if not shots:
            raise RuntimeError("weston-screenshooter took no picture")
        image = Image(shots[0])
        shutil.rmtree(folder)
        return image


class Mutter(Compositor):
    """mutter, headless, with one virtual monitor of `size`; it draws no panel of its own."""

    def __init__(self, size, env=None):
        super().__init__(env)
        self.size = size

    def __enter__(self):
        self.make_folders()
        self.compositor = self.start(["mutter", "--headless", "--wayland", "--no-x11", "--wayland-display",
                                      self.socket, "--virtual-monitor", self.size])
        self.wait_for_socket()
        return self


class Sway(Compositor):
    """sway, headless, with an output of `size` at `scale` and swaybar at the top. sway refuses to
    run as root, so it and every client run as `user`, with a session bus of their own, and the
    files they need are copied to a folder that user can reach (`reachable`)."""

    def __init__(self, size, scale=1, env=None, user="nobody"):
        super().__init__(env)
        self.size, self.scale = size, scale
        self.user = pwd.getpwnam(user)

    def as_user(self, command):
        return ["setpriv", f"--reuid={self.user.pw_uid}", f"--regid={self.user.pw_gid}", "--clear-groups",
                "--", *command]

    def start(self, command, **kwargs):
        return super().start(self.as_user(command), **kwargs)

    def tool(self, *command, check=False):
        return super().tool(*self.as_user(command), check=check)

    def reachable(self, *paths):
        """Copies `paths` into a folder of the session that its user can read, and returns the copies."""
        folder = os.path.join(self.base, "files")
        os.makedirs(folder, mode=0o755, exist_ok=True)
        copies = []
        for path in paths:
            copy = os.path.join(folder, os.path.basename(path))
            shutil.copy2(path, copy)
            os.chmod(copy, 0o755 if os.access(path, os.X_OK) else 0o644)
            copies.append(copy)
        return copies

    def __enter__(self):
        self.make_folders(owner=self.user)
        self.env.update(WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        # The session bus of sway's user, ended with the session.
        read_end, write_end = os.pipe()
        self.start(["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={write_end}"],
                   pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as address:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = address.readline().strip()
        config = os.path.join(self.base, "sway.config")
        with open(config, "w", encoding="utf-8") as f:
            f.write(f"output HEADLESS-1 mode {self.size} scale {self.scale}\n"
                    "bar {\n  position top\n  status_command none\n}\n")
        os.chmod(config, 0o644)
        self.compositor = self.start(["sway", "--config", config])
        self.env["WAYLAND_DISPLAY"] = wait_for(self.find_socket, "sway's Wayland socket")
        self.env["SWAYSOCK"] = wait_for(lambda: next(iter(glob.glob(os.path.join(self.runtime, "sway-ipc.*"))), None),
                                        "sway's IPC socket")
        wait_for(self.bar_is_up, "swaybar")
        return self

    def find_socket(self):
        sockets = [name for name in os.listdir(self.runtime) if name.startswith("wayland-") and
                   not name.endswith(".lock")]
        return sockets[0] if sockets else None

    def tree(self):
        return json.loads(self.tool("swaymsg", "-t", "get_tree", "-r", check=True))

    def workspace_rect(self, output=None):
        """The part of the output (the first, or the one named) that sway leaves to windows, below
        the bar, in its logical pixels."""
        output = next(node for node in self.tree()["nodes"] if node["name"] != "__i3"
                      and output in (None, node["name"]))
        return output["nodes"][0]["rect"]

    def bar_is_up(self):
        output = next((node for node in self.tree()["nodes"] if node["name"] != "__i3"), None)
        return output is not None and output["nodes"] and output["nodes"][0]["rect"]["y"] > 0

    def windows(self):
        """Every window that sway shows, as the tree's nodes."""
        found = []

        def walk(node):
            if node.get("pid") is not None and node.get("type") in ("con", "floating_con"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.tree())
        return found

    def window_titled(self, title):
        return next((node for node in self.windows() if node.get("name") == title), None)

    def focused(self):
        return next((node for node in self.windows() if node.get("focused")), None)

    def keys(self, *arguments):
        """Types with wtype, which needs a moment before its first key for Qt to take the keyboard."""
        self.tool("wtype", "-s", "500", *arguments, check=True)

    def clipboard(self):
        result = subprocess.run(self.as_user(["wl-paste", "--no-newline"]), env=self.env, capture_output=True,
                                timeout=30)
        return result.stdout.decode("utf-8") if result.returncode == 0 else None

    def set_clipboard(self, text):
        """Makes `text` the clipboard's; wl-copy stays behind to serve it, as xclip does."""
        subprocess.run(self.as_user(["wl-copy", text]), env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, timeout=30)
        wait_for(lambda: self.clipboard() == text, "wl-copy to hold the clipboard")

    def screenshot(self):
        path = os.path.join(self.home, "screenshot.ppm")
        self.tool("grim", "-t", "ppm", path, check=True)
        image = Image(path)
        os.remove(path)
        return image


def require_tools(*tools):
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        raise SystemExit(f"missing tools: {', '.join(missing)}")
