"""The lens following a quick sweep of the pointer on sway, headless: every
place the lens is seen at is centred on a place the pointer really had."""

from __future__ import annotations

import unittest

import harness
from harness.host_facts import LENS
from harness.pictures import lens_rect
from harness.pointer_path import near_path, off_path, path, sweep
from harness.sway import SwayDesktop

WIDTH, HEIGHT = 1600, 900


class SwayFollowingTest(unittest.TestCase):
    def test_every_place_of_the_lens_is_centred_on_the_pointers_path(self):
        with SwayDesktop(WIDTH, HEIGHT) as desktop:
            old = desktop.wallpaper(0)
            points = path()
            desktop.pointer.send("move {} {}".format(*points[0]))
            with desktop.program():
                desktop.toggle_on(old)
                new = desktop.wallpaper(1)

                def centre():
                    rect = lens_rect(desktop.grab(), new)
                    return (rect[0] + LENS[0] // 2, rect[1] + LENS[1] // 2) if rect and rect[2:] == LENS else None
                harness.wait_until(lambda: (place := centre()) and near_path(place, points[:1]),
                                   message="the lens at the path's start")
                seen = sweep(points, lambda point: desktop.pointer.send("move {} {}".format(*point)), centre)
                off = off_path(seen, points)
                self.assertFalse(off, f"lens places off the pointer's path, of {len(seen)} seen: {off}")
                self.assertGreaterEqual(len({place for place in seen if place}), 3,
                                        f"the lens was seen at too few places while the pointer moved: {seen}")
                harness.wait_until(lambda: (place := centre()) and near_path(place, points[-1:]),
                                   message="the lens at the path's end")


if __name__ == "__main__":
    unittest.main()
