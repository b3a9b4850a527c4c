"""At every zoom the wheel passes through, each point of the settled lens
shows the screen pixel it magnifies."""

import unittest

import harness
from harness import shell
from harness.lens import Lens, grid, unmagnified, wallpaper_on_screen, x

WIDTH, HEIGHT = 1280, 800
CURSOR = (640, 400)
LARGEST = (1296, 648)


class MagnificationTest(unittest.TestCase):
    def test_every_zoom_on_the_way_in_shows_the_screen_magnified(self):
        with shell.desktop(WIDTH, HEIGHT, window_manager=True, compositor=True, wallpaper=2) as desktop:
            env = desktop.env
            wallpaper = wallpaper_on_screen(desktop, WIDTH, HEIGHT, 2)
            harness.move_pointer(desktop.display, *CURSOR)
            with desktop.program():
                lens = Lens(desktop)
                lens.wait_page_sized()
                x(env, "xdotool", "key", "ctrl+alt+a")
                harness.wait_until(lens.viewable, message="the lens to show")
                sizes = []
                # One wheel step at a time until the largest lens; each step
                # settles at its own zoom.
                for _ in range(40):
                    grab = lens.settled_grab()
                    window = lens.geometry()
                    scale = window[2] / 256
                    with self.subTest(size=window[2:]):
                        self.assertEqual(unmagnified(grab, wallpaper, window, CURSOR, scale, grid(*window[2:])), [])
                    sizes.append(window[2:])
                    if window[2:] == LARGEST:
                        break
                    x(env, "xdotool", "click", "4")
                    harness.wait_until(lambda: lens.geometry()[2:] != window[2:], message="the lens to grow")
                self.assertEqual(sizes[-1], LARGEST)
                self.assertGreaterEqual(len(sizes), 5, f"zooms seen: {sizes}")


if __name__ == "__main__":
    unittest.main()
