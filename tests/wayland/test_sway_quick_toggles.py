"""Quick presses of Ctrl+Alt+A on sway, as a hurried hand makes them: each
runs its own `tessivar --toggle`, and whatever the spacing the lens settles in
the state of the last press, a shown lens with the picture of that moment."""

from __future__ import annotations

import os
import time
import unittest

import harness
from harness.lens import grid, unmagnified
from harness.pictures import lens_rect
from harness.sway import LENS, SwayDesktop

# Large enough for the lens at the top zoom, 1296x648: never clamped.
WIDTH, HEIGHT = 1600, 900
CURSOR = (800, 450)
SPACINGS_MS = (10, 60)
# (state before, presses): the state after is that of the last press.
SEQUENCES = (("hidden", 2), ("hidden", 3), ("shown", 2))
# Long enough for a press that went astray to show: a capture and a show
# take well under this on a loaded machine.
STEADY_S = 1.5


class SwayQuickTogglesTest(unittest.TestCase):
    def test_quick_presses_settle_in_the_state_of_the_last(self):
        with SwayDesktop(WIDTH, HEIGHT) as desktop:
            seed = [0]
            wallpaper = [desktop.wallpaper(0)]

            def next_wallpaper():
                seed[0] += 1
                wallpaper[0] = desktop.wallpaper(seed[0])

            def magnified():
                """The lens shown and showing the current wallpaper magnified:
                zoomed in, neither an empty lens nor an older picture passes."""
                grab = desktop.grab()
                rect = lens_rect(grab, wallpaper[0])
                # The zoom the lens's width tells; its height may round the other way.
                return bool(rect) and rect[2] > LENS[0] and \
                    not unmagnified(grab, wallpaper[0], rect, CURSOR, rect[2] / LENS[0], grid(*rect[2:]))

            def shown():
                return desktop.lens_shown(wallpaper[0])

            def settle(state):
                """Until the lens has been in ``state`` for STEADY_S on end:
                on the way, a press may show it for a moment."""
                since = [None]

                def steady():
                    if (magnified() if state == "shown" else not shown()):
                        since[0] = since[0] or time.monotonic()
                        return time.monotonic() - since[0] >= STEADY_S
                    since[0] = None
                    return False
                harness.wait_until(steady, message=f"the lens {state} and staying so")

            screenshot = os.path.join(desktop.tmp, "screenshot.png")
            desktop.pointer.send(f"move {CURSOR[0]} {CURSOR[1]}")
            with desktop.program() as program:
                desktop.toggle_on(wallpaper[0], hotkey=True)

                # Zoomed in, so the lens differs from the screen below it.
                desktop.pointer.send("wheel -1")

                def zoomed_in():
                    rect = lens_rect(desktop.grab(), wallpaper[0])
                    return bool(rect) and rect[2] > LENS[0]
                harness.wait_until(zoomed_in, message="the lens zoomed in")
                settle("shown")
                state = "shown"
                for spacing in SPACINGS_MS:
                    for before, presses in SEQUENCES:
                        with self.subTest(spacing_ms=spacing, before=before, presses=presses):
                            if state != before:
                                desktop.press_hotkey()
                                settle(before)
                            # A new picture, so a lens shown again must show it.
                            next_wallpaper()
                            captured = os.stat(screenshot).st_mtime_ns
                            desktop.press_hotkey(presses, spacing)
                            # Every run of presses shows the lens once: until
                            # then, the lens is still in the state before.
                            harness.wait_until(lambda: os.stat(screenshot).st_mtime_ns > captured,
                                               message="the capture of a press")
                            state = before if presses % 2 == 0 else ("shown" if before == "hidden" else "hidden")
                            settle(state)
                self.assertIsNone(program.process.poll(), program.stderr)


if __name__ == "__main__":
    unittest.main()
