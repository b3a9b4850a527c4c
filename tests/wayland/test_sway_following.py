"""The lens following a quick sweep of the pointer on sway, headless: every
place the lens is seen at is centred on a place the pointer really had."""

from __future__ import annotations

import unittest

from harness.pointer_path import check_following, lens_centre, path
from harness.sway import SwayDesktop

WIDTH, HEIGHT = 1600, 900


class SwayFollowingTest(unittest.TestCase):
    def test_every_place_of_the_lens_is_centred_on_the_pointers_path(self):
        with SwayDesktop(WIDTH, HEIGHT) as desktop:
            old = desktop.wallpaper(0)
            desktop.pointer.send("move {} {}".format(*path()[0]))
            with desktop.program():
                desktop.toggle_on(old)
                new = desktop.wallpaper(1)
                check_following(self, lambda point: desktop.pointer.send("move {} {}".format(*point)),
                                lambda: lens_centre(desktop.grab(), new))


if __name__ == "__main__":
    unittest.main()
