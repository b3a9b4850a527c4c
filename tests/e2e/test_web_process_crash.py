"""A crashed web process: said on stderr, the page loaded again, and the
hotkey works again with the next press."""

import os
import signal
import unittest

import harness
from harness import shell
from harness.lens import Lens, x
from harness.processes import web_processes


class WebProcessCrashTest(unittest.TestCase):
    def test_the_page_comes_back_and_the_next_toggle_works(self):
        with shell.desktop(1280, 800, window_manager=True, compositor=True) as desktop:
            env = desktop.env
            x(env, "xset", "r", "off")
            harness.move_pointer(desktop.display, 400, 300)
            with desktop.program() as program:
                lens = Lens(desktop)
                lens.wait_page_sized()
                x(env, "xdotool", "key", "ctrl+alt+a")
                harness.wait_until(lens.viewable, message="the lens to show")
                # Zoomed in, so the page's fresh start is visible in the window's size.
                def zoomed_in():
                    x(env, "xdotool", "click", "4")
                    return lens.geometry()[2] > 256
                harness.wait_until(zoomed_in, message="the lens zoomed in")

                (web,) = harness.wait_until(lambda: web_processes(program.process.pid), message="the web process")
                os.kill(web, signal.SIGKILL)
                program.wait_stderr("the page's web process crashed; loading the page again")
                # The page starts afresh: the window hidden and sized for zoom level 0.
                harness.wait_until(lambda: not lens.viewable() and lens.geometry()[2:] == (256, 128),
                                   message="the page loaded again")
                x(env, "xdotool", "key", "ctrl+alt+a")
                harness.wait_until(lens.viewable, message="the lens to show after the crash")
                lens.wait_geometry((400 - 128, 300 - 64, 256, 128), "the lens centred on the cursor")
                x(env, "xdotool", "key", "ctrl+alt+a")
                harness.wait_until(lambda: not lens.viewable(), message="the lens to hide")
                self.assertIsNone(program.process.poll())
                self.assertEqual(program.stderr.count("web process"), 1, program.stderr)
                self.assertNotIn("held by another program", program.stderr)


if __name__ == "__main__":
    unittest.main()
