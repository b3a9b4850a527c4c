"""Toggles on sway keep the web view's memory: each hide empties WebKit's
picture cache, as on X11, so 24 shows of a fresh 1080p picture, each hidden
again, leave the web view's processes within 10 % of where the first left them.

Memory is the web view's processes' own memory (``own_kib``): their private
memory without the libraries' pages, which count as private only while no
other program on the machine maps them. The wallpapers are
noise, so every screenshot is a large PNG (about 6 MiB) and a web view that
keeps the pictures it no longer shows grows by far more than the margin.
"""

from __future__ import annotations

import os
import random
import unittest

import harness
from harness.processes import settled_own_mib
from harness.sway import SwayDesktop

WIDTH, HEIGHT = 1920, 1080
CURSOR = (960, 540)
SHOWS = 24
# Generous: the measured growth is a few per cent (see the closing note).
LIMIT = 0.10


def noise(seed: int) -> bytes:
    return random.Random(seed).randbytes(WIDTH * HEIGHT * 3)


class SwayMemoryTest(unittest.TestCase):
    def test_shows_of_fresh_pictures_leave_the_web_view_as_the_first_left_it(self):
        with SwayDesktop(WIDTH, HEIGHT) as desktop:
            screenshot = os.path.join(desktop.tmp, "screenshot.png")
            desktop.pointer.send(f"move {CURSOR[0]} {CURSOR[1]}")
            with desktop.program() as program:
                pid = program.process.pid

                def captured_since(stamp):
                    try:
                        return os.stat(screenshot).st_mtime_ns != stamp
                    except FileNotFoundError:
                        return False

                def show_and_hide(number: int, first: bool) -> None:
                    wallpaper = desktop.wallpaper(number, rgb=noise(number))
                    stamp = os.stat(screenshot).st_mtime_ns if os.path.exists(screenshot) else None
                    if first:
                        # Until the page has registered its hotkey the running
                        # copy refuses the toggle and nothing happens; the
                        # first one it accepts is this show.
                        harness.wait_until(lambda: desktop.toggle().returncode == 0,
                                           message="the running copy to accept a toggle")
                    else:
                        desktop.press_hotkey()
                    harness.wait_until(lambda: captured_since(stamp), message=f"the capture of show {number}")
                    harness.wait_until(lambda: desktop.lens_shown(wallpaper), message=f"the lens shown ({number})")
                    desktop.press_hotkey()
                    harness.wait_until(lambda: not desktop.lens_shown(wallpaper),
                                       message=f"the lens hidden ({number})")

                show_and_hide(1, first=True)
                after_first = settled_own_mib(pid)
                for number in range(2, SHOWS + 1):
                    show_and_hide(number, first=False)
                after_last = settled_own_mib(pid)
                print(f"web view: {after_first:.1f} MiB after the first show, {after_last:.1f} MiB after {SHOWS} "
                      f"({after_last / after_first:.3f})", flush=True)
                self.assertLessEqual(after_last, after_first * (1 + LIMIT),
                                     f"{after_first:.1f} MiB after the first show, {after_last:.1f} after {SHOWS}")
                self.assertIsNone(program.process.poll(), program.stderr)


if __name__ == "__main__":
    unittest.main()
