"""A quick sweep of the pointer along a path, and the lens's places seen
meanwhile: every place the lens is drawn at must be centred on a place the
pointer really had. The lens's pointer events count from its corner, which
moves with it; one counted from a corner the lens has left puts the lens off
the path by one of its moves, a sum of steps in every direction that, unlike
on a straight line, the path seldom repeats."""

from __future__ import annotations

import random
import threading
import time
import unittest
from typing import Callable

import harness
from harness.host_facts import LENS
from harness.pictures import lens_rect

# A user's quick sweep: 125 moves a second, 2.4 s.
MOVES_PER_S, MOVES = 125, 300
# sway 1.10 hands a surface fractional places (877.99 for 878): a place may
# lie a pixel off.
SLACK = 1

Point = tuple[int, int]


def path() -> list[Point]:
    """A walk from (200, 450) within x < 1000 and 200 <= y <= 700, the same each run."""
    steps = random.Random(26)
    x, y, points = 200, 450, []
    for _ in range(MOVES):
        points.append((x, y))
        x += steps.randint(1, 4)
        y = min(max(y + steps.randint(-5, 5), 200), 700)
    return points


def near_path(place: Point, points: list[Point]) -> bool:
    return any(abs(place[0] - x) <= SLACK and abs(place[1] - y) <= SLACK for x, y in points)


def sweep(points: list[Point], move: Callable[[Point], None], centre: Callable[[], Point | None]) -> list:
    """Moves the pointer along ``points`` at a user's pace while taking the
    lens's centre as fast as pictures come; the centres seen (None: no lens)."""
    def moving() -> None:
        start = time.monotonic()
        for i, point in enumerate(points):
            time.sleep(max(0.0, start + i / MOVES_PER_S - time.monotonic()))  # the pace, not a wait
            move(point)
    thread = threading.Thread(target=moving)
    thread.start()
    seen = []
    while thread.is_alive():
        seen.append(centre())
    thread.join()
    return seen


def lens_centre(grab: harness.Png, wallpaper: harness.Png) -> Point | None:
    """The middle of the lens at zoom 1, found where ``grab`` differs from ``wallpaper``."""
    rect = lens_rect(grab, wallpaper)
    return (rect[0] + LENS[0] // 2, rect[1] + LENS[1] // 2) if rect and rect[2:] == LENS else None


def check_following(test: unittest.TestCase, move: Callable[[Point], None], centre: Callable[[], Point | None]
                    ) -> list[Point]:
    """With the lens shown at zoom 1 and the pointer at the path's start: the
    lens there, then every place seen during the sweep on the path, and more
    than two of them. The path."""
    points = path()
    harness.wait_until(lambda: (place := centre()) and near_path(place, points[:1]),
                       message="the lens at the path's start")
    seen = sweep(points, move, centre)
    off = [place for place in seen if place is not None and not near_path(place, points)]
    test.assertFalse(off, f"lens places off the pointer's path, of {len(seen)} seen: {off}")
    test.assertGreaterEqual(len({place for place in seen if place}), 3,
                            f"the lens was seen at too few places while the pointer moved: {seen}")
    return points
