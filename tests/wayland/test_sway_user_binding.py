"""The user's own sway binding of Ctrl+Alt+A, in sway's configuration before
the program starts: the program leaves it alone and says that the hotkey is
held; the binding runs before, while and after the program runs, and
``tessivar --toggle`` still opens the lens."""

from __future__ import annotations

import os
import signal
import unittest

import harness
from harness.sway import SwayDesktop

WIDTH, HEIGHT = 1280, 800
CURSOR = (500, 400)
HELD = "the hotkey Ctrl+Alt+A is held by another program"


class SwayUserBindingTest(unittest.TestCase):
    def test_the_users_binding_stays_and_the_dead_end_is_said(self):
        config = "bindsym Control+Mod1+a exec sh -c 'echo pressed >> {tmp}/presses'\n"
        with SwayDesktop(WIDTH, HEIGHT, config=config) as desktop:
            presses = os.path.join(desktop.tmp, "presses")

            def pressed(count: int) -> None:
                desktop.press_hotkey()
                harness.wait_until(lambda: os.path.exists(presses) and len(open(presses).readlines()) == count,
                                   message=f"the user's binding run {count} times")

            pressed(1)
            first = desktop.wallpaper(0)
            desktop.pointer.send(f"move {CURSOR[0]} {CURSOR[1]}")
            with desktop.program() as program:
                # Said when the page registers its hotkey, so the page is ready.
                program.wait_stderr(HELD)
                pressed(2)
                self.assertFalse(desktop.lens_shown(first), "the press went to the user's binding alone")
                self.assertEqual(desktop.toggle().returncode, 0)
                harness.wait_until(lambda: desktop.lens_shown(first), message="the lens shown by tessivar --toggle")
                os.kill(program.process.pid, signal.SIGTERM)
                self.assertEqual(program.wait_exit(), 0, program.stderr)
                self.assertEqual(program.stderr.count(HELD), 1, program.stderr)
            pressed(3)


if __name__ == "__main__":
    unittest.main()
