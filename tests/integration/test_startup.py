"""Start-up of the real program: what exists after start, and a shell that cannot be built."""

import os
import subprocess
import unittest

import harness
from harness import shell


class StartupTest(unittest.TestCase):
    def test_after_start_only_the_tray_icon_shows(self):
        with shell.desktop(window_manager=True) as desktop, desktop.program() as program:
            desktop.registered_item()
            self.assertTrue(os.path.exists(os.path.join(desktop.tmp, "screenshot.png")))
            # The lens window exists from the start, unmapped.
            harness.wait_until(lambda: subprocess.run(["xdotool", "search", "--name", "^Tessivar$"], env=desktop.env,
                                                      capture_output=True).returncode == 0,
                               message="the lens window to exist")
            visible = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Tessivar"], env=desktop.env,
                                     capture_output=True, text=True).stdout.split()
            self.assertEqual(visible, [])
            self.assertIsNone(program.process.poll())

    def test_a_shell_that_cannot_be_built_ends_with_101_after_the_capture(self):
        with shell.desktop() as desktop:
            # X is there for the capture, but GTK is sent to a backend the shell does not allow.
            # (WAYLAND_DISPLAY would make it a Wayland session, refused before the capture.)
            env = dict(desktop.env, GDK_BACKEND="wayland")
            with shell.Program([os.path.join(harness.build_dir(), "tessivar")], env) as program:
                self.assertEqual(program.wait_exit(), 101)
                self.assertEqual(program.stderr.strip().splitlines()[-1],
                                 "shell application failed to run: cannot open the display")
            self.assertTrue(os.path.exists(os.path.join(desktop.tmp, "screenshot.png")))
            self.assertFalse(any(line.startswith("REGISTERED") for line in desktop.watcher.lines))


if __name__ == "__main__":
    unittest.main()
