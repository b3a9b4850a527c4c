"""The lens window as X shows it, for the tests that drive the real program:
X tools run in the desktop's environment, the window found among those that
carry its title, its geometry and pixels, and how the pixels it shows compare
with the desktop's."""

from __future__ import annotations

import os
import subprocess

import harness
from harness.host_facts import LENS


def x(env: dict[str, str], *argv: str) -> str:
    """Runs an X tool (xdotool, xwininfo, xprop, xset...) and returns its output."""
    done = subprocess.run(argv, env=env, capture_output=True, text=True)
    if done.returncode:
        raise RuntimeError(f"{' '.join(argv)} failed with {done.returncode}: {done.stderr.strip()}")
    return done.stdout


def window_info(env: dict[str, str], window: str) -> dict[str, str]:
    """xwininfo's fields for ``window`` ("Width", "Map State", ...)."""
    # The window manager may destroy the frame around a window being hidden
    # between xwininfo's finding that frame and its asking for the frame's
    # geometry or children; asked again, xwininfo finds the window as it is now.
    raced = ("frame geometry", "Can't query window tree")
    for attempt in range(20):
        try:
            text = x(env, "xwininfo", "-id", window)
            break
        except RuntimeError as error:
            if not any(sign in str(error) for sign in raced) or attempt == 19:
                raise
    fields = {}
    for line in text.splitlines():
        key, _, value = line.strip().partition(": ")
        fields[key] = value
    return fields


def lens_window(env: dict[str, str], width: int = LENS[0], height: int | None = None) -> str | None:
    """The id of the lens window, mapped or not, once it is ``width`` (and
    ``height``) device pixels large; None before. GTK's leader window and the
    tray's fallback icon carry the title too, and short-lived windows of that
    name come and go during start-up: the size tells the lens."""
    found = subprocess.run(["xdotool", "search", "--name", "^Tessivar$"], env=env, capture_output=True,
                           text=True).stdout.split()
    for window in found:
        try:
            info = window_info(env, window)
        except RuntimeError:  # gone since the search
            continue
        if info.get("Width") == str(width) and height in (None, int(info.get("Height", -1))):
            return window
    return None


class Lens:
    """The lens window of a running program, found once it exists."""

    def __init__(self, desktop, width: int = LENS[0]):
        """``width``: the window's width in device pixels when the page starts."""
        self.width = width
        self.env = desktop.env
        self.tmp = desktop.tmp
        self.display = desktop.display
        self.id = harness.wait_until(lambda: lens_window(self.env, width), message="the lens window")

    def info(self) -> dict[str, str]:
        return window_info(self.env, self.id)

    def geometry(self) -> tuple[int, int, int, int]:
        info = self.info()
        return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]), int(info["Width"]),
                int(info["Height"]))

    def viewable(self) -> bool:
        return self.info()["Map State"] == "IsViewable"

    def focused(self) -> bool:
        return x(self.env, "xdotool", "getwindowfocus").strip() == self.id

    def wait_geometry(self, expected, message: str) -> None:
        harness.wait_until(lambda: self.geometry() == expected, message=f"{message}: {expected}")

    def wait_page_sized(self) -> None:
        """Until the page has set the window's first size (it registers the hotkey before)."""
        size = (self.width, self.width * LENS[1] // LENS[0])
        harness.wait_until(lambda: self.geometry()[2:] == size, message="the page's first size")

    def grab(self) -> harness.Png:
        path = os.path.join(self.tmp, "grab.png")
        harness.grab_screen(self.display, path)
        return harness.read_png(path)

    def settled_grab(self) -> harness.Png:
        """A screen grab once the lens has stopped animating."""
        previous = [None]

        def still():
            current = self.grab()
            same = previous[0] is not None and current.rgba == previous[0].rgba
            previous[0] = current
            return current if same else None
        return harness.wait_until(still, message="the lens to settle")


def wallpaper_on_screen(desktop, width: int, height: int, seed: int) -> harness.Png:
    """The screen, once the desktop's wallpaper (test pattern ``seed``) shows."""
    path = os.path.join(desktop.tmp, "wallpaper.png")
    _, _, rgb = harness.test_pattern(width, height, seed)
    corner = tuple(rgb[(5 * width + 5) * 3:(5 * width + 5) * 3 + 3])
    harness.wait_until(lambda: (harness.grab_screen(desktop.display, path) or
                                harness.read_png(path).pixel(5, 5)[:3] == corner),
                       message="the wallpaper on screen")
    return harness.read_png(path)


def differing_pixels(grab: harness.Png, wallpaper: harness.Png, area) -> list[tuple[int, int]]:
    """The points of ``area`` (x, y, width, height) where ``grab`` differs from ``wallpaper``."""
    ax, ay, width, height = area
    differing = []
    for y in range(ay, ay + height):
        start, end = (y * grab.width + ax) * 4, (y * grab.width + ax + width) * 4
        if grab.rgba[start:end] != wallpaper.rgba[start:end]:
            differing += [(x, y) for x in range(ax, ax + width) if grab.pixel(x, y) != wallpaper.pixel(x, y)]
    return differing


def grid(width: int, height: int, steps: int = 9) -> list[tuple[int, int]]:
    """Points spread over a lens of that size, clear of the ring and the rounded corners."""
    return [(20 + (width - 40) * i // (steps - 1), 20 + (height - 40) * j // (steps - 1))
            for i in range(steps) for j in range(steps)]


def unmagnified(grab: harness.Png, wallpaper: harness.Png, window, cursor, scale: float,
                points) -> list[tuple[int, int]]:
    """The lens points that do not show the wallpaper pixel they magnify
    (nearest neighbour, ±1 for rounding)."""
    wx, wy, ww, wh = window
    wrong = []
    for px, py in points:
        # The picture is centred on the cursor whatever the window's clamped place.
        source_x = cursor[0] + (px + 0.5 - ww / 2) / scale
        source_y = cursor[1] + (py + 0.5 - wh / 2) / scale
        candidates = {wallpaper.pixel(int(source_x) + dx, int(source_y) + dy)[:3]
                      for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
        if grab.pixel(wx + px, wy + py)[:3] not in candidates:
            wrong.append((px, py))
    return wrong
