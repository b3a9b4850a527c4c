"""The lens following a moving pointer on sway, headless: every place the
lens is seen at is centred on a place the pointer really had. The lens's
pointer events count from its corner, which moves with it; one counted from
the wrong corner puts the lens off the pointer's path."""

from __future__ import annotations

import threading
import time
import unittest

import harness
from harness.host_facts import LENS
from harness.pictures import lens_rect
from harness.sway import SwayDesktop

WIDTH, HEIGHT = 1600, 900
# A user's quick sweep: 125 moves a second, 3 s.
MOVES_PER_S, MOVES = 125, 375


def path() -> list[tuple[int, int]]:
    """A parabola: a place counted from a corner the lens moved away from is
    the pointer's place less one move of the lens, which lies off any
    parabola, where on a straight line it would be another of its points."""
    return [(200 + 3 * i, 120 + i * i // 200) for i in range(MOVES)]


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
                harness.wait_until(lambda: centre() == points[0], message="the lens at the path's start")

                # The pointer moves at a user's pace while pictures are taken as fast as they come.
                def sweep():
                    start = time.monotonic()
                    for i, point in enumerate(points):
                        time.sleep(max(0.0, start + i / MOVES_PER_S - time.monotonic()))
                        desktop.pointer.send("move {} {}".format(*point))
                moving = threading.Thread(target=sweep)
                moving.start()
                seen = []
                while moving.is_alive():
                    seen.append(centre())
                moving.join()
                on_path = set(points)
                off = [place for place in seen if place is not None and place not in on_path]
                self.assertFalse(off, f"lens places off the pointer's path, of {len(seen)} seen: {off}")
                self.assertGreaterEqual(len({place for place in seen if place}), 3,
                                        f"the lens was seen at too few places while the pointer moved: {seen}")
                harness.wait_until(lambda: centre() == points[-1], message="the lens at the path's end")


if __name__ == "__main__":
    unittest.main()
