"""The whole program on a private desktop, driven with real keys and mouse.

One story, as a user lives it: start, toggle the lens on at the cursor, zoom
with the wheel, follow, freeze and resume with clicks, toggle off, empty and
refresh with the hold combination, quit from the tray.
"""

import os
import time
import unittest

import harness
from harness import shell, tray
from harness.lens import Lens, differing_pixels, unmagnified, wallpaper_on_screen, x

WIDTH, HEIGHT = 1280, 800
ZOOM = [1, 1.5, 2.25, 3.375, 5.0625]


class LensStoryTest(unittest.TestCase):
    def assert_magnified(self, grab, wallpaper, window, cursor, scale, points):
        wrong = unmagnified(grab, wallpaper, window, cursor, scale, points)
        self.assertEqual(wrong, [], f"lens pixels at zoom {scale}")

    def test_the_lens_story(self):
        with shell.desktop(WIDTH, HEIGHT, window_manager=True, compositor=True, wallpaper=1) as desktop:
            env = desktop.env
            x(env, "xset", "r", "off")  # held keys: one press each, as a person's hand would
            wallpaper = wallpaper_on_screen(desktop, WIDTH, HEIGHT, 1)
            harness.move_pointer(desktop.display, 400, 300)
            screenshot = os.path.join(desktop.tmp, "screenshot.png")

            with desktop.program() as program:
                lens = Lens(desktop)
                lens.wait_page_sized()
                self.assertFalse(lens.viewable(), "nothing is visible after start")
                started = os.stat(screenshot).st_mtime_ns

                # Toggle on: a fresh capture, the lens centred on the cursor.
                x(env, "xdotool", "key", "ctrl+alt+a")
                harness.wait_until(lens.viewable, message="the lens to show")
                lens.wait_geometry((400 - 128, 300 - 64, 256, 128), "the lens centred on the cursor")
                self.assertGreater(os.stat(screenshot).st_mtime_ns, started)
                captured = harness.read_png(screenshot)
                self.assertEqual((captured.width, captured.height), (WIDTH, HEIGHT))
                self.assertEqual(captured.pixel(400, 300), wallpaper.pixel(400, 300))
                harness.wait_until(lens.focused, message="the lens to take the focus")
                grab = lens.settled_grab()
                self.assert_magnified(grab, wallpaper, lens.geometry(), (400, 300), 1,
                                      [(40, 40), (128, 64), (200, 100), (30, 90)])

                # Wheel up over the lens: the window grows level by level up to 1296x648.
                sizes = set()
                for _ in range(12):
                    x(env, "xdotool", "click", "4")
                    sizes.add(lens.geometry()[2:])
                harness.wait_until(lambda: sizes.add(lens.geometry()[2:]) or lens.geometry()[2:] == (1296, 648),
                                   message="the lens at its largest size")
                self.assertTrue(any(256 < w < 1296 for w, _ in sizes), f"no size in between: {sizes}")
                # Wider than the monitor: the right edge lies on the monitor's.
                lens.wait_geometry((WIDTH - 1296, 0, 1296, 648), "the lens clamped to the monitor")
                grab = lens.settled_grab()
                self.assert_magnified(grab, wallpaper, lens.geometry(), (400, 300), ZOOM[4],
                                      [(648, 324), (600, 300), (700, 350), (500, 200), (800, 450)])

                # Zoom back out to level 0 so the window can follow freely.
                for _ in range(12):
                    x(env, "xdotool", "click", "5")
                lens.wait_geometry((400 - 128, 300 - 64, 256, 128), "the lens back at level 0")

                # It follows the cursor.
                harness.move_pointer(desktop.display, 700, 500)
                lens.wait_geometry((700 - 128, 500 - 64, 256, 128), "the lens following the cursor")

                # A click freezes it. A frame requested before the click may
                # still take one step, so the lens may follow one more move...
                x(env, "xdotool", "click", "1")
                harness.move_pointer(desktop.display, 650, 450)
                seen = {lens.geometry()}
                deadline = time.monotonic() + 1.0
                while time.monotonic() < deadline:
                    seen.add(lens.geometry())
                self.assertLessEqual(seen, {(700 - 128, 500 - 64, 256, 128), (650 - 128, 450 - 64, 256, 128)})
                # ...and then none: the cursor moves, the lens stays.
                frozen = lens.geometry()
                harness.move_pointer(desktop.display, 620, 470)  # still over the lens
                deadline = time.monotonic() + 1.0
                while time.monotonic() < deadline:
                    self.assertEqual(lens.geometry(), frozen, "the frozen lens moved")
                # Another click resumes, where the click was.
                x(env, "xdotool", "click", "1")
                lens.wait_geometry((620 - 128, 470 - 64, 256, 128), "the lens following again")

                # Toggle off hides it.
                x(env, "xdotool", "key", "ctrl+alt+a")
                harness.wait_until(lambda: not lens.viewable(), message="the lens to hide")

                # Toggle on again, then the hold combination inside the focused lens.
                x(env, "xdotool", "key", "ctrl+alt+a")
                harness.wait_until(lens.viewable, message="the lens to show again")
                # Where it was hidden from its first moment shown: anywhere
                # else, the wheel below would reach another window.
                self.assertEqual(lens.geometry(), (620 - 128, 470 - 64, 256, 128), "the lens shown elsewhere first")
                harness.wait_until(lens.focused, message="the lens to take the focus again")
                # Zoomed in, so the lens shows something else than the desktop below it.
                x(env, "xdotool", "click", "4")
                harness.wait_until(lambda: lens.geometry()[2] > 256, message="the lens to grow")
                lens.settled_grab()
                before_hold = os.stat(screenshot).st_mtime_ns
                x(env, "xdotool", "keydown", "shift", "keydown", "ctrl", "keydown", "a")
                x(env, "xdotool", "keyup", "a", "keyup", "ctrl", "keyup", "shift")
                # Emptied: the window stays shown, and every pixel of it shows the desktop.
                wx, wy, ww, wh = lens.geometry()

                def emptied():
                    return lens.viewable() and not differing_pixels(lens.grab(), wallpaper, (wx, wy, ww, wh))
                harness.wait_until(emptied, message="the lens to empty")
                self.assertEqual(os.stat(screenshot).st_mtime_ns, before_hold, "a release captures nothing")

                # Pressed again: a fresh capture without the lens in it, then the lens.
                x(env, "xdotool", "keydown", "shift", "keydown", "ctrl", "keydown", "a")
                harness.wait_until(lambda: os.stat(screenshot).st_mtime_ns > before_hold,
                                   message="a fresh capture")
                refreshed = harness.read_png(screenshot)
                for px, py in ((wx + 128, wy), (wx + 128, wy + 64), (wx + 2, wy + 64)):
                    self.assertEqual(refreshed.pixel(px, py), wallpaper.pixel(px, py), "the lens is in the capture")
                harness.wait_until(lambda: lens.grab().pixel(wx + 128, wy) != wallpaper.pixel(wx + 128, wy),
                                   message="the lens content back")
                x(env, "xdotool", "keyup", "a", "keyup", "ctrl", "keyup", "shift")

                # Quit from the tray ends the process with status 0.
                tray.choose_quit(desktop)
                self.assertEqual(program.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
