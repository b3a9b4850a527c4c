"""The lens following a moving pointer on sway, headless: every place the
lens is seen at is centred on a place the pointer really had. The lens's
pointer events count from its corner, which moves with it; one counted from
the wrong corner puts the lens off the pointer's path."""

from __future__ import annotations

import random
import threading
import time
import unittest

import harness
from harness.host_facts import LENS
from harness.pictures import lens_rect
from harness.sway import SwayDesktop

WIDTH, HEIGHT = 1600, 900
# A user's quick sweep: 125 moves a second, 2.4 s.
MOVES_PER_S, MOVES = 125, 300
# sway 1.10 hands a surface fractional places (877.99 for 878): a place may
# lie a pixel off.
SLACK = 1


def path() -> list[tuple[int, int]]:
    """A walk of steps in every direction, the same each run. A place counted
    from a corner the lens has left lies off by one of the lens's moves, a
    sum of steps that, unlike on a straight line, the path seldom repeats."""
    steps = random.Random(26)
    x, y, points = 200, 450, []
    for _ in range(MOVES):
        points.append((x, y))
        x += steps.randint(1, 4)
        y += steps.randint(-5, 5)
        y = min(max(y, 200), 700)
    return points


def near_path(place: tuple[int, int], points: list[tuple[int, int]]) -> bool:
    return any(abs(place[0] - x) <= SLACK and abs(place[1] - y) <= SLACK for x, y in points)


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
                off = [place for place in seen if place is not None and not near_path(place, points)]
                self.assertFalse(off, f"lens places off the pointer's path, of {len(seen)} seen: {off}")
                self.assertGreaterEqual(len({place for place in seen if place}), 3,
                                        f"the lens was seen at too few places while the pointer moved: {seen}")
                harness.wait_until(lambda: (place := centre()) and near_path(place, points[-1:]),
                                   message="the lens at the path's end")


if __name__ == "__main__":
    unittest.main()
