"""The wheel turned at once after a quick move of the pointer on sway: the
lens is still on its way to the pointer, so the notches land on the layer
that catches the pointer around it, and must still zoom the lens, as they do
on X11 where the lens is under the pointer from the start."""

from __future__ import annotations

import unittest

import harness
from harness.pictures import lens_rect
from harness.sway import LENS, SwayDesktop

WIDTH, HEIGHT = 1280, 800


class SwayWheelTest(unittest.TestCase):
    def test_notches_right_after_a_move_zoom_the_lens(self):
        with SwayDesktop(WIDTH, HEIGHT) as desktop:
            wallpaper = desktop.wallpaper(0)
            desktop.pointer.send("move 300 300")
            with desktop.program():
                desktop.toggle_on(wallpaper)
                # Far enough that the lens, 256 wide, is nowhere near the new place.
                desktop.pointer.send("move 900 500")
                for _ in range(3):
                    desktop.pointer.send("wheel -1")

                def zoomed() -> bool:
                    rect = lens_rect(desktop.grab(), wallpaper)
                    return bool(rect) and rect[2] > LENS[0] + 8
                harness.wait_until(zoomed, timeout=20, message="the lens zoomed by the notches")


if __name__ == "__main__":
    unittest.main()
