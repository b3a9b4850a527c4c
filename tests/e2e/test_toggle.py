"""tessivar --toggle: the running copy acts as if its toggle hotkey was
pressed, also while another client holds Ctrl+Alt+A; with no copy running it
ends with 1 and says so."""

import os
import subprocess
import tempfile
import unittest

import harness
from harness import shell
from test_lens import Lens

HELD = "the hotkey Ctrl+Alt+A is held by another program"
NO_COPY = "tessivar: no running copy of Tessivar to toggle\n"


def toggle(env):
    done = subprocess.run([os.path.join(harness.build_dir(), "tessivar"), "--toggle"], env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=harness.DEADLINE)
    return done.returncode, done.stdout, done.stderr


class ToggleTest(unittest.TestCase):
    def test_it_shows_and_hides_the_lens_of_the_running_copy_whose_hotkey_is_taken(self):
        with shell.desktop(window_manager=True, compositor=True) as desktop, \
                harness.control_alt_key_held(desktop.display, "a"):
            harness.move_pointer(desktop.display, 400, 300)
            with desktop.program() as program:
                lens = Lens(desktop)
                # The page registers its hotkey before it sizes the window.
                lens.wait_geometry((*lens.geometry()[:2], 256, 128), "the page's first size")
                program.wait_stderr(HELD)
                self.assertFalse(lens.viewable())

                self.assertEqual(toggle(desktop.env), (0, "", ""))
                harness.wait_until(lens.viewable, message="the lens to show")
                lens.wait_geometry((400 - 128, 300 - 64, 256, 128), "the lens centred on the cursor")

                self.assertEqual(toggle(desktop.env), (0, "", ""))
                harness.wait_until(lambda: not lens.viewable(), message="the lens to hide")
                self.assertIsNone(program.process.poll())
            self.assertEqual(program.stderr.count(HELD), 1, program.stderr)

    def test_with_no_copy_running_it_ends_with_one_and_says_why(self):
        with harness.session_bus() as bus, tempfile.TemporaryDirectory(prefix="tessivar-toggle-") as tmp:
            env = {"PATH": "/usr/bin:/bin", "TMPDIR": tmp, "XDG_RUNTIME_DIR": tmp}
            self.assertEqual(toggle(dict(env, DBUS_SESSION_BUS_ADDRESS=bus)), (1, "", NO_COPY))
            status, out, err = toggle(dict(env, DBUS_SESSION_BUS_ADDRESS=f"unix:path={tmp}/no-bus"))
            self.assertEqual((status, out), (1, ""))
            self.assertTrue(err.startswith("tessivar: the toggle request could not be sent: "
                                           "the session bus is out of reach: "), err)
            self.assertEqual(os.listdir(tmp), [], "nothing captured, nothing claimed")


if __name__ == "__main__":
    unittest.main()
