"""The whole program on sway, headless: the Wayland shell's lens driven by a
virtual pointer and `tessivar --toggle`, its pixels read back through
screencopy (grim)."""

from __future__ import annotations

import os
import time
import unittest

import harness
from harness.lens import differing_pixels, grid, unmagnified
from harness.pictures import lens_rect
from harness.sway import LENS, TOP_ZOOM, SwayDesktop

# Large enough for the lens at the top zoom, 1296x648.
WIDTH, HEIGHT = 1600, 900
# A Debian root whose sway (Debian 13's 1.10) runs these cases again: it
# tells a layer surface mapped under a resting pointer only when asked.
ROOT = os.environ.get("TESSIVAR_SWAY_ROOT", "")
HAS_ROOT = bool(ROOT) and os.path.exists(os.path.join(ROOT, "usr/bin/sway"))


def shown_then_hidden(test: unittest.TestCase, desktop: SwayDesktop, wallpaper: harness.Png) -> None:
    """The lens shown over `wallpaper`, then hidden by exactly one toggle."""
    desktop.toggle_on(wallpaper)
    done = desktop.toggle()
    test.assertEqual(done.returncode, 0, done.stderr)
    harness.wait_until(lambda: not desktop.lens_shown(wallpaper), message="the lens hidden")


class SwayLensTest(unittest.TestCase):
    root: str | None = None  # this machine's sway

    def setUp(self):
        self.desktop = SwayDesktop(WIDTH, HEIGHT, root=self.root).__enter__()
        self.addCleanup(self.desktop.__exit__)
        self.pointer = self.desktop.pointer

    def test_the_lens_story_on_sway(self):
        old = self.desktop.wallpaper(0)
        cursor = (500, 400)
        self.pointer.send(f"move {cursor[0]} {cursor[1]}")
        with self.desktop.program():
            self.desktop.toggle_on(old)
            # At the pointer, the picture taken at the toggle, pixel for pixel.
            new = self.desktop.wallpaper(1)
            self.desktop.wait_shows(old, cursor, 1.0, new, "the lens at the pointer at zoom 1")

            cursor = (900, 300)
            self.pointer.send(f"move {cursor[0]} {cursor[1]}")
            self.desktop.wait_shows(old, cursor, 1.0, new, "the lens following the pointer")

            # Notches that reach a catcher while the lens is still settling
            # at its new place zoom the lens all the same.
            for _ in range(20):
                self.pointer.send("wheel -1")
            self.desktop.wait_shows(old, cursor, TOP_ZOOM, new, "the top zoom")

            # A click freezes the lens. A frame requested before the click may
            # still take one step, then none: the pointer moves, the lens stays.
            # Both moves stay over the lens, so the cursor sway draws into the
            # picture never widens the lens's outline.
            self.pointer.send("click")
            self.pointer.send(f"move {cursor[0] - 50} {cursor[1] + 20}")
            last = [None]
            def settled():
                rect, last[0] = lens_rect(self.desktop.grab(), new), lens_rect(self.desktop.grab(), new)
                return rect if rect == last[0] else None
            frozen = harness.wait_until(settled, message="the frozen lens settled")
            self.pointer.send(f"move {cursor[0] - 40} {cursor[1] + 30}")
            deadline = time.monotonic() + 1.0
            while time.monotonic() < deadline:
                self.assertEqual(lens_rect(self.desktop.grab(), new), frozen, "the frozen lens moved")

            done = self.desktop.toggle()
            self.assertEqual(done.returncode, 0, done.stderr)
            harness.wait_until(lambda: not differing_pixels(self.desktop.grab(), new, (0, 0, WIDTH, HEIGHT)),
                               message="the lens hidden")

    def test_on_two_outputs_the_lens_stays_on_the_one_under_the_pointer(self):
        self.desktop.sway("create_output")
        self.desktop.sway("output HEADLESS-2 resolution 1280x720 position 1600 0")
        self.pointer.send(f"layout {WIDTH + 1280} {HEIGHT}")
        second = (1280, 720)
        old = self.desktop.wallpaper(0, "HEADLESS-2", second)
        # Near the second output's bottom-right corner: the lens stands on its edges.
        cursor = (1260, 700)
        self.pointer.send(f"move {WIDTH + cursor[0]} {cursor[1]}")
        with self.desktop.program():
            self.desktop.toggle_on(old, "HEADLESS-2")
            new = self.desktop.wallpaper(1, "HEADLESS-2", second)
            self.desktop.wait_shows(old, cursor, 1.0, new, "the lens on the second output", "HEADLESS-2")
            self.assertEqual(lens_rect(self.desktop.grab("HEADLESS-2"), new),
                             (second[0] - LENS[0], second[1] - LENS[1], *LENS))

    def test_one_toggle_after_a_move_to_the_other_output_opens_the_lens_there(self):
        self.desktop.sway("create_output")
        self.desktop.sway("output HEADLESS-2 resolution 1280x720 position 1600 0")
        self.pointer.send(f"layout {WIDTH + 1280} {HEIGHT}")
        second = (1280, 720)
        first_old = self.desktop.wallpaper(0)
        old = self.desktop.wallpaper(1, "HEADLESS-2", second)
        screenshot = os.path.join(self.desktop.tmp, "screenshot.png")
        self.pointer.send("move 500 400")
        with self.desktop.program():
            shown_then_hidden(self, self.desktop, first_old)

            # Moved while hidden, onto the other output: one toggle.
            cursor = (400, 300)
            self.pointer.send(f"move {WIDTH + cursor[0]} {cursor[1]}")
            done = self.desktop.toggle()
            self.assertEqual(done.returncode, 0, done.stderr)
            harness.wait_until(lambda: self.desktop.lens_shown(old, "HEADLESS-2"),
                               message="the lens on the second output")
            picture = harness.read_png(screenshot)
            self.assertEqual((picture.width, picture.height), second)
            new = self.desktop.wallpaper(2, "HEADLESS-2", second)
            self.desktop.wait_shows(old, cursor, 1.0, new, "the lens at the pointer on the second output",
                                    "HEADLESS-2")
            self.assertFalse(self.desktop.lens_shown(first_old), "nothing on the first output")

            # Centred on the pointer, the picture there. Only the lens's own
            # place is read: sway 1.7 may leave the lens's old place on this
            # output unrepainted for a while.
            cursor = (900, 500)
            self.pointer.send(f"move {WIDTH + cursor[0]} {cursor[1]}")
            place = (cursor[0] - LENS[0] // 2, cursor[1] - LENS[1] // 2, *LENS)
            harness.wait_until(lambda: not unmagnified(self.desktop.grab("HEADLESS-2"), old, place, cursor, 1.0,
                                                       grid(*LENS)),
                               message="the lens following on the second output")


class SwayCursorTest(unittest.TestCase):
    """Headless sway draws its cursor into the output's own picture, which
    screencopy hands out; here the cursor stays drawn while the pointer rests."""

    root: str | None = None

    def setUp(self):
        self.desktop = SwayDesktop(WIDTH, HEIGHT, hide_cursor_ms=0, root=self.root).__enter__()
        self.addCleanup(self.desktop.__exit__)
        self.pointer = self.desktop.pointer

    def test_the_cursor_is_never_in_the_picture(self):
        old = self.desktop.wallpaper(0)
        screenshot = os.path.join(self.desktop.tmp, "screenshot.png")
        self.pointer.send("move 500 400")
        with self.desktop.program():
            shown_then_hidden(self, self.desktop, old)
            # Moved while hidden: the cursor, the shape our surfaces gave it, is drawn.
            self.pointer.send("move 900 300")
            harness.wait_until(lambda: lens_rect(self.desktop.grab(), old), message="sway's cursor drawn")
            done = self.desktop.toggle()
            self.assertEqual(done.returncode, 0, done.stderr)
            harness.wait_until(lambda: self.desktop.lens_shown(old), message="the lens shown again")
            self.assertIsNone(lens_rect(harness.read_png(screenshot), old), "the cursor in the toggle's picture")


@unittest.skipUnless(HAS_ROOT, "TESSIVAR_SWAY_ROOT names no Debian root with sway")
class RootSwayLensTest(SwayLensTest):
    root = ROOT


@unittest.skipUnless(HAS_ROOT, "TESSIVAR_SWAY_ROOT names no Debian root with sway")
class RootSwayCursorTest(SwayCursorTest):
    root = ROOT


if __name__ == "__main__":
    unittest.main()
