"""GDK_SCALE=2 on X11: the page works in logical pixels, the window stands
and measures in device pixels, and at zoom 1 the lens shows, on each of its
device pixels, the screen pixel under it."""

import contextlib
import os
import sys
import unittest

import harness
from harness import shell
from harness.lens import Lens, wallpaper_on_screen, x

WIDTH, HEIGHT = 1280, 800
POST = "const post = (m) => window.webkit.messageHandlers.tessivar.postMessage(m);\n"


@contextlib.contextmanager
def covered(desktop, left, top, wallpaper):
    """A 120x120 window below the lens at (left, top), partly outside it."""
    env = dict(desktop.env)
    env.pop("GDK_SCALE")
    window = shell.Program([sys.executable, os.path.join(os.path.dirname(shell.__file__), "drag_source.py"),
                            str(left), str(top), "about:blank"], env)
    with window:
        window.wait_line("READY")
        # Its part beside the lens is on screen.
        probe = (left + 100, top + 60)

        def shown():
            path = os.path.join(desktop.tmp, "covered.png")
            harness.grab_screen(desktop.display, path)
            return harness.read_png(path).pixel(*probe)[:3] != wallpaper.pixel(*probe)[:3]
        harness.wait_until(shown, message="the window below the lens")
        yield


class HiDpiTest(unittest.TestCase):
    def test_the_shell_reports_the_scale_and_converts_logical_pixels(self):
        with shell.desktop(WIDTH, HEIGHT, window_manager=True) as desktop:
            desktop.env["GDK_SCALE"] = "2"
            script = POST + """
const window_ = (op, args = {}) => post({service: "window", op, args});
await window_("set_size", {width: 256, height: 128});
await window_("set_position", {x: 100.5, y: 60});
return {
  monitor: await window_("current_monitor"), scale: await window_("scale_factor"),
  size: await window_("inner_size"), dpr: window.devicePixelRatio,
};"""
            with desktop.probe(script) as probe:
                r = probe.result()
        self.assertEqual(r["monitor"]["value"]["scale_factor"], 2)
        self.assertEqual(r["monitor"]["value"]["size"], {"width": WIDTH, "height": HEIGHT})
        self.assertEqual(r["scale"]["value"], 2)
        self.assertEqual(r["size"]["value"], {"width": 512, "height": 256})
        self.assertEqual(r["dpr"], 2)

    def test_the_lens_at_gdk_scale_2(self):
        with shell.desktop(WIDTH, HEIGHT, window_manager=True, compositor=True, wallpaper=3) as desktop:
            env = desktop.env
            env["GDK_SCALE"] = "2"
            x(env, "xset", "r", "off")
            wallpaper = wallpaper_on_screen(desktop, WIDTH, HEIGHT, 3)

            with desktop.program() as program:
                lens = Lens(desktop, width=512)
                # 256x128 logical pixels are 512x256 device pixels.
                lens.wait_geometry((lens.geometry()[0], lens.geometry()[1], 512, 256), "the page's first size")
                # (cursor, where the window's corner goes): centred on the cursor
                # in device pixels, also on odd ones; clamped to the monitor.
                for cursor, corner in (((400, 300), (144, 172)), ((401, 301), (145, 173)),
                                       ((1270, 790), (WIDTH - 512, HEIGHT - 256))):
                    with self.subTest(cursor=cursor):
                        harness.move_pointer(desktop.display, *cursor)
                        x(env, "xdotool", "key", "ctrl+alt+a")
                        harness.wait_until(lens.viewable, message="the lens to show")
                        lens.wait_geometry((*corner, 512, 256), "the lens placed")
                        if cursor[0] < 1000:
                            lens.settled_grab()
                            with covered(desktop, corner[0] + 440, corner[1] + 60, wallpaper):
                                grab = lens.grab()
                            # The lens shows the screen as it was, also over the
                            # window that appeared below it since.
                            for px in range(24, 512 - 24, 37):
                                for py in range(24, 256 - 24, 29):
                                    self.assertEqual(grab.pixel(corner[0] + px, corner[1] + py)[:3],
                                                     wallpaper.pixel(corner[0] + px, corner[1] + py)[:3],
                                                     f"lens pixel {px},{py}")
                        x(env, "xdotool", "key", "ctrl+alt+a")
                        harness.wait_until(lambda: not lens.viewable(), message="the lens to hide")
                self.assertIsNone(program.process.poll(), program.stderr)


if __name__ == "__main__":
    unittest.main()
