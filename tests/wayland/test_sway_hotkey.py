"""Ctrl+Alt+A on sway, end to end: a key pressed on sway's keyboard runs the
binding the program added, as the session's user, and that reaches the
running program: the lens shows with the picture of that moment, and hides at
the next press."""

from __future__ import annotations

import unittest

import harness
from harness.sway import SwayDesktop

WIDTH, HEIGHT = 1280, 800
CURSOR = (500, 400)


class SwayHotkeyTest(unittest.TestCase):
    def test_ctrl_alt_a_shows_and_hides_the_lens(self):
        with SwayDesktop(WIDTH, HEIGHT) as desktop:
            first = desktop.wallpaper(0)
            desktop.pointer.send(f"move {CURSOR[0]} {CURSOR[1]}")
            with desktop.program() as program:
                # The binding exists once the page has registered its hotkey.
                desktop.toggle_on(first, hotkey=True)
                second = desktop.wallpaper(1)
                desktop.wait_shows(first, CURSOR, 1.0, second, "the lens with the picture taken at the press")

                desktop.press_hotkey()
                harness.wait_until(lambda: not desktop.lens_shown(second), message="the lens hidden by the hotkey")

                desktop.press_hotkey()
                harness.wait_until(lambda: desktop.lens_shown(second), message="the lens shown again")
                third = desktop.wallpaper(2)
                desktop.wait_shows(second, CURSOR, 1.0, third, "the lens with a fresh picture")
                self.assertIsNone(program.process.poll(), program.stderr)


if __name__ == "__main__":
    unittest.main()
