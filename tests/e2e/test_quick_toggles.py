"""Quick presses of the hotkey, as a hurried hand makes them: whatever the
spacing, the lens settles in the state of the last press, and a shown lens
shows the magnified screen, not an empty window."""

import time
import unittest

import harness
from harness import shell
from harness.lens import Lens, grid, unmagnified, wallpaper_on_screen, x

WIDTH, HEIGHT = 1280, 800
CURSOR = (640, 400)
SPACINGS_MS = (10, 30, 60, 150)
# (state before, presses): the state after is that of the last press.
SEQUENCES = (("hidden", 2), ("hidden", 3), ("shown", 2))
# Long enough for a press that went astray to show: a capture, a show and a
# decoded picture take well under this on a loaded machine.
STEADY_S = 1.5


class QuickTogglesTest(unittest.TestCase):
    def test_quick_presses_settle_in_the_state_of_the_last(self):
        with shell.desktop(WIDTH, HEIGHT, window_manager=True, compositor=True, wallpaper=4) as desktop:
            env = desktop.env
            x(env, "xset", "r", "off")
            wallpaper = wallpaper_on_screen(desktop, WIDTH, HEIGHT, 4)
            harness.move_pointer(desktop.display, *CURSOR)
            with desktop.program() as program:
                lens = Lens(desktop)
                lens.wait_page_sized()

                def press(count=1, spacing_ms=0):
                    x(env, "xdotool", "key", "--delay", str(spacing_ms), *["ctrl+alt+a"] * count)

                def magnified():
                    """The lens shown, settled, and showing the screen magnified."""
                    if not lens.viewable():
                        return False
                    window = lens.geometry()
                    wrong = unmagnified(lens.settled_grab(), wallpaper, window, CURSOR, window[2] / 256,
                                        grid(*window[2:], steps=5))
                    return not wrong

                def settle(shown):
                    if shown:
                        harness.wait_until(magnified, 20, "the lens shown with the magnified screen")
                    else:
                        harness.wait_until(lambda: not lens.viewable(), 20, "the lens hidden")
                    deadline = time.monotonic() + STEADY_S
                    while time.monotonic() < deadline:
                        self.assertEqual(lens.viewable(), shown, "the lens changed after it settled")
                    if shown:
                        self.assertTrue(magnified(), "the settled lens lost its content")

                # Zoomed in, so an empty lens differs from the magnified screen.
                press()
                harness.wait_until(lens.focused, message="the lens shown and focused")
                # A wheel step is a quarter of a zoom level; any zoom will do.
                x(env, "xdotool", "click", "--repeat", "4", "--delay", "20", "4")
                harness.wait_until(lambda: lens.geometry()[2] > 256, message="the lens zoomed in")
                settle(True)
                for spacing in SPACINGS_MS:
                    for before, presses in SEQUENCES:
                        with self.subTest(spacing_ms=spacing, before=before, presses=presses):
                            if lens.viewable() != (before == "shown"):
                                press()
                                settle(before == "shown")
                            press(presses, spacing)
                            settle((before == "shown") != (presses % 2 == 1))
                self.assertIsNone(program.process.poll(), program.stderr)


if __name__ == "__main__":
    unittest.main()
