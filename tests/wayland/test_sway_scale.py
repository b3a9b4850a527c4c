"""The lens on an output at scale 2: the same 256 by 128 logical pixels as at
scale 1, so 512 by 256 device pixels, centred on the pointer, and at zoom 1
every device pixel of the picture where it was, pixel for pixel."""

from __future__ import annotations

import unittest

import harness
from harness.pictures import lens_rect
from harness.sway import LENS, SwayDesktop

DEVICE = (1600, 900)
SCALE = 2
# The page rounds the lens's corners with this radius (logical pixels): the
# picture is read inside it.
CORNER_RADIUS = 16


def exact(grab: harness.Png, picture: harness.Png, rect) -> bool:
    """``grab`` shows ``picture`` unchanged over the whole of ``rect``."""
    x, y, width, height = rect
    row = grab.width * 4
    return all(grab.rgba[line * row + x * 4:line * row + (x + width) * 4]
               == picture.rgba[line * row + x * 4:line * row + (x + width) * 4] for line in range(y, y + height))


class SwayScaleTest(unittest.TestCase):
    def test_at_scale_2_the_lens_keeps_its_logical_size_and_maps_pixels_one_to_one(self):
        with SwayDesktop(*DEVICE) as desktop:
            desktop.sway(f"output HEADLESS-1 scale {SCALE}")
            desktop.pointer.send(f"layout {DEVICE[0] // SCALE} {DEVICE[1] // SCALE}")
            old = desktop.wallpaper(0)
            with desktop.program():
                for step, logical in enumerate(((250, 200), (400, 225))):
                    desktop.pointer.send(f"move {logical[0]} {logical[1]}")
                    if step == 0:
                        desktop.toggle_on(old)
                        new = desktop.wallpaper(1)
                    cursor = (logical[0] * SCALE, logical[1] * SCALE)
                    size = (LENS[0] * SCALE, LENS[1] * SCALE)
                    place = (cursor[0] - size[0] // 2, cursor[1] - size[1] // 2, *size)
                    edge = CORNER_RADIUS * SCALE
                    inside = (place[0] + edge, place[1] + edge, size[0] - 2 * edge, size[1] - 2 * edge)

                    def shown_exactly() -> bool:
                        grab = desktop.grab()
                        return lens_rect(grab, new) == place and exact(grab, old, inside)
                    harness.wait_until(shown_exactly, message=f"the lens at {cursor}, {size[0]}x{size[1]}, exact")


if __name__ == "__main__":
    unittest.main()
