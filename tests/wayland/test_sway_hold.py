"""The hold combination on sway: the shown lens, a layer surface that takes
the keyboard, gets Shift+Ctrl+A as the page's own keys. Its release empties
the lens without a capture; pressed again, it takes a fresh picture without
the lens in it, and only then shows it."""

from __future__ import annotations

import contextlib
import os
import signal
import subprocess
import unittest

import harness
from harness.lens import differing_pixels
from harness.sway import SwayDesktop

WIDTH, HEIGHT = 1280, 800
CURSOR = (500, 400)
# wtype presses the keys themselves: its modifier option only sets the
# modifier state, which the page's key tracker does not read.
HOLD = ("-P", "Shift_L", "-P", "Control_L", "-P", "a")
RELEASE = ("-p", "a", "-p", "Control_L", "-p", "Shift_L")


class SwayHoldTest(unittest.TestCase):
    def test_the_hold_combination_empties_and_refreshes_the_lens(self):
        with SwayDesktop(WIDTH, HEIGHT) as desktop:
            first = desktop.wallpaper(0)
            desktop.pointer.send(f"move {CURSOR[0]} {CURSOR[1]}")
            screenshot = os.path.join(desktop.tmp, "screenshot.png")
            with desktop.program() as program:
                desktop.toggle_on(first)
                before = os.stat(screenshot).st_mtime_ns

                # Pressed while the lens is on it changes nothing; released, it empties the lens.
                desktop.keys(*HOLD, *RELEASE)
                harness.wait_until(lambda: not desktop.lens_shown(first), message="the lens emptied")
                self.assertEqual(os.stat(screenshot).st_mtime_ns, before, "a release captures nothing")

                # Held again: a fresh capture without the lens in it, then the lens.
                second = desktop.wallpaper(1)
                held = subprocess.Popen(["wtype", *HOLD, "-s", str(int(harness.DEADLINE * 1000)), *RELEASE],
                                        env=desktop.env)
                try:
                    harness.wait_until(lambda: os.stat(screenshot).st_mtime_ns > before, message="a fresh capture")
                    harness.wait_until(lambda: desktop.lens_shown(second), message="the lens content back")
                    refreshed = harness.read_png(screenshot)
                    self.assertFalse(differing_pixels(refreshed, second, desktop.lens_place(CURSOR)),
                                     "the lens is in the capture")
                    third = desktop.wallpaper(2)
                    desktop.wait_shows(second, CURSOR, 1.0, third, "the lens with the fresh picture")
                finally:
                    with contextlib.suppress(ProcessLookupError):
                        held.send_signal(signal.SIGTERM)
                    held.wait(harness.DEADLINE)
                self.assertIsNone(program.process.poll(), program.stderr)


if __name__ == "__main__":
    unittest.main()
