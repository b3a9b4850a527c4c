"""On GNOME's Wayland session, whose compositor has no layer shell, the
program ends at once with 101 and names the session that serves: "GNOME on
Xorg"."""

from __future__ import annotations

import os
import subprocess
import tempfile
import unittest

import harness


class GnomeRefusalTest(unittest.TestCase):
    def test_gnome_wayland_ends_with_101_naming_gnome_on_xorg(self):
        with harness.session_bus() as bus, harness.mutter_headless(bus) as session, \
                tempfile.TemporaryDirectory(prefix="tessivar-gnome-") as tmp:
            env = {"PATH": "/usr/bin:/bin", "TMPDIR": tmp, "XDG_RUNTIME_DIR": tmp, "HOME": tmp,
                   "DBUS_SESSION_BUS_ADDRESS": bus, "XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "GNOME",
                   "WAYLAND_DISPLAY": os.path.join(session.runtime_dir, session.wayland_display)}
            done = subprocess.run([os.path.join(harness.build_dir(), "tessivar")], env=env, capture_output=True,
                                  text=True, timeout=harness.DEADLINE)
            self.assertEqual(done.returncode, 101, done.stderr)
            self.assertIn("whose compositor has no layer shell", done.stderr)
            self.assertIn('"GNOME on Xorg" session', done.stderr)
            self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
            self.assertFalse(os.path.exists(os.path.join(tmp, "screenshot.png")), "refused before any capture")


if __name__ == "__main__":
    unittest.main()
