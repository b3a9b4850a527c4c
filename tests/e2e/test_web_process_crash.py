"""A crashed web process: said on stderr, the page loaded again, and the
hotkey works again with the next press."""

import os
import signal
import subprocess
import unittest

import harness
from harness import shell
from test_lens import Lens


def x(env, *argv):
    return subprocess.run(argv, env=env, check=True, capture_output=True, text=True).stdout


def web_processes(parent):
    """PIDs of the program's WebKit web processes."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                ppid = int(stat.read().rsplit(")", 1)[1].split()[1])
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                command = cmdline.read()
        except (FileNotFoundError, ProcessLookupError):
            continue
        if ppid == parent and b"WebKitWebProcess" in command:
            found.append(int(entry))
    return found


class WebProcessCrashTest(unittest.TestCase):
    def test_the_page_comes_back_and_the_next_toggle_works(self):
        with shell.desktop(1280, 800, window_manager=True, compositor=True) as desktop:
            env = desktop.env
            x(env, "xset", "r", "off")
            harness.move_pointer(desktop.display, 400, 300)
            with desktop.program() as program:
                lens = Lens(desktop)
                lens.wait_geometry((lens.geometry()[0], lens.geometry()[1], 256, 128), "the page's first size")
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
