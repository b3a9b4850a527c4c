"""The wheel turned at once after a quick move of the pointer on sway: the
lens is still on its way to the pointer, so the notches land on the layer
that catches the pointer around it, and must still zoom the lens, as they do
on X11 where the lens is under the pointer from the start. And notches with
the pointer resting: the lens zooms about it and stays where it is."""

from __future__ import annotations

import unittest

import harness
from harness.lens import grid, unmagnified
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

                # Zoomed, and centred on the pointer: the notches passed on
                # from the catcher do not move the lens.
                def zoomed() -> bool:
                    rect = lens_rect(desktop.grab(), wallpaper)
                    return (bool(rect) and rect[2] > LENS[0] + 8
                            and abs(rect[0] + rect[2] / 2 - 900) + abs(rect[1] + rect[3] / 2 - 500) <= 2)
                harness.wait_until(zoomed, timeout=20, message="the lens zoomed by the notches, at the pointer")

    def test_notches_with_the_pointer_resting_zoom_the_lens_about_the_pointer(self):
        with SwayDesktop(1600, 900) as desktop:
            old = desktop.wallpaper(0)
            cursor = (500, 400)
            desktop.pointer.send(f"move {cursor[0]} {cursor[1]}")
            with desktop.program():
                desktop.toggle_on(old)
                new = desktop.wallpaper(1)
                desktop.wait_shows(old, cursor, 1.0, new, "the lens at the resting pointer")
                # No move before, between or after the notches.
                width = [LENS[0]]
                def zoomed_about_the_pointer():
                    grab = desktop.grab()
                    rect = lens_rect(grab, new)
                    if not rect or rect[2] <= width[0] + 8:
                        return None
                    centre = (rect[0] + rect[2] / 2, rect[1] + rect[3] / 2)
                    self.assertLessEqual(abs(centre[0] - cursor[0]) + abs(centre[1] - cursor[1]), 2, rect)
                    if unmagnified(grab, old, rect, cursor, rect[2] / LENS[0], grid(*rect[2:])):
                        return None
                    return rect
                for notches in (1, 2):
                    for _ in range(notches):
                        desktop.pointer.send("wheel -1")
                    rect = harness.wait_until(zoomed_about_the_pointer, message=f"{notches} more notches zooming")
                    width[0] = rect[2]


if __name__ == "__main__":
    unittest.main()
