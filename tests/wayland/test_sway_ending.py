"""An ending signal on sway ends the program with status 0 and takes its key
binding out of sway: what the program added to the compositor does not
outlive it (a press of the combination afterwards runs nothing of ours)."""

from __future__ import annotations

import signal
import subprocess
import unittest

import harness
from harness.host_facts import TOGGLE_SHORTCUT
from harness.sway import SwayDesktop

WIDTH, HEIGHT = 1280, 800
CURSOR = (500, 400)
# sway's spelling of the toggle shortcut, as the program binds it.
COMBINATION = TOGGLE_SHORTCUT.lower()


class SwayEndingTest(unittest.TestCase):
    def test_each_ending_signal_takes_the_binding_away(self):
        with SwayDesktop(WIDTH, HEIGHT) as desktop:
            wallpaper = desktop.wallpaper(0)
            desktop.pointer.send(f"move {CURSOR[0]} {CURSOR[1]}")

            def unbind():
                return subprocess.run(["swaymsg", "-s", desktop.sock, f"unbindsym {COMBINATION}"],
                                      capture_output=True, text=True)
            self.assertNotEqual(unbind().returncode, 0, "sway has no binding of its own for the combination")
            for ending in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                with self.subTest(signal=ending.name), desktop.program() as program:
                    # Refused, with nothing done, until the page has registered
                    # its hotkey; the first accepted toggle shows the lens.
                    harness.wait_until(lambda: desktop.toggle().returncode == 0,
                                       message="the running copy to accept a toggle")
                    harness.wait_until(lambda: desktop.lens_shown(wallpaper), message="the lens shown")
                    # The key reaches the program only through its binding.
                    desktop.press_hotkey()
                    harness.wait_until(lambda: not desktop.lens_shown(wallpaper), message="the lens hidden by the key")
                    program.process.send_signal(ending)
                    self.assertEqual(program.wait_exit(), 0, program.stderr)
                    removed = unbind()
                    self.assertNotEqual(removed.returncode, 0, f"the binding outlived the program: {removed.stdout}")


if __name__ == "__main__":
    unittest.main()
