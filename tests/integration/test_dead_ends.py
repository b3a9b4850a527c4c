"""Where the program cannot do its job, it says why, once, on stderr.

One table of desktops, each missing some piece (a free hotkey, a tray host, a
compositor), and the Wayland sessions it refuses to start in.
"""

import contextlib
import os
import subprocess
import unittest

import harness
from harness import shell
from harness.host_facts import LENS
from harness.lens import lens_window

HELD = "the hotkey Ctrl+Alt+A is held by another program: the lens cannot be opened with it until"
NO_TRAY = "no tray host is running"
NO_COMPOSITOR = "no compositing manager is running"
WAYLAND = "this is a Wayland session"
NO_LAYER_SHELL = "whose compositor has no layer shell"


def page_booted(env):
    """The page has registered its hotkey once it has sized the lens window."""
    return lens_window(env, *LENS) is not None


# (case, desktop options, another client holds Ctrl+Alt+A, an XEmbed tray, the messages said)
DESKTOPS = [
    ("complete desktop", dict(window_manager=True, compositor=True), False, False, []),
    ("hotkey held by another client", dict(compositor=True), True, False, [HELD]),
    ("no StatusNotifier watcher and no XEmbed tray", dict(compositor=True, tray_watcher=False), False, False,
     [NO_TRAY]),
    ("an XEmbed tray without a StatusNotifier watcher", dict(compositor=True, tray_watcher=False), False, True, []),
    ("no compositing manager", dict(window_manager=True), False, False, [NO_COMPOSITOR]),
    ("nothing at all", dict(tray_watcher=False), True, False, [HELD, NO_TRAY, NO_COMPOSITOR]),
]


class DeadEndTest(unittest.TestCase):
    def test_each_missing_piece_is_said_once(self):
        for case, options, held, tray, expected in DESKTOPS:
            with self.subTest(case), shell.desktop(**options) as desktop, contextlib.ExitStack() as pieces:
                if held:
                    pieces.enter_context(harness.control_alt_key_held(desktop.display, "a"))
                if tray:
                    # No tray program can be installed here; the program only
                    # asks whether the XEmbed tray's selection has an owner.
                    pieces.enter_context(harness.selection_claimed(desktop.display, "_NET_SYSTEM_TRAY_S0"))
                with desktop.program() as program:
                    harness.wait_until(lambda: page_booted(desktop.env), message="the page to boot")
                    for message in expected:
                        program.wait_stderr(message)
                    # A toggle that cannot happen, and a second one, say nothing new.
                    subprocess.run(["xdotool", "key", "ctrl+alt+a"], env=desktop.env, check=True)
                    self.assertIsNone(program.process.poll(), program.stderr)
                program.stop()
                for message in (HELD, NO_TRAY, NO_COMPOSITOR):
                    self.assertEqual(program.stderr.count(message), 1 if message in expected else 0,
                                     f"{message!r} in:\n{program.stderr}")


# (case, environment over the Wayland session's, the exit status, a text on stderr)
WAYLAND_SESSIONS = [
    ("a Wayland session whose compositor, weston, has no layer shell", {}, 101, NO_LAYER_SHELL),
    ("only the session type says Wayland", {"WAYLAND_DISPLAY": None}, 101, WAYLAND),
    ("only WAYLAND_DISPLAY says Wayland", {"XDG_SESSION_TYPE": None}, 101, WAYLAND),
    ("GDK asked for Wayland", {"GDK_BACKEND": "wayland"}, 101, WAYLAND),
    ("Xwayland asked for, but no X display", {"TESSIVAR_ALLOW_XWAYLAND": "1", "DISPLAY": None}, 101,
     "can't open the X display"),
    ("Xwayland asked for, GDK asked for Wayland", {"TESSIVAR_ALLOW_XWAYLAND": "1", "GDK_BACKEND": "wayland"}, 101,
     "shell application failed to run: cannot open the display"),
]


class WaylandTest(unittest.TestCase):
    def wayland_env(self, desktop, session, changes):
        env = dict(desktop.env, WAYLAND_DISPLAY=os.path.join(session.runtime_dir, session.wayland_display),
                   XDG_SESSION_TYPE="wayland")
        env.pop("GDK_BACKEND")  # as a Wayland desktop starts programs
        for name, value in changes.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env

    def test_a_wayland_session_ends_with_101_and_says_why(self):
        with harness.weston_xwayland() as session, shell.desktop(server=contextlib.nullcontext(session)) as desktop:
            for case, changes, status, text in WAYLAND_SESSIONS:
                with self.subTest(case):
                    screenshot = os.path.join(desktop.tmp, "screenshot.png")
                    if os.path.exists(screenshot):
                        os.unlink(screenshot)
                    env = self.wayland_env(desktop, session, changes)
                    with shell.Program([os.path.join(harness.build_dir(), "tessivar")], env) as program:
                        self.assertEqual(program.wait_exit(), status, program.stderr)  # negative for a signal
                        self.assertIn(text, program.stderr)
                        self.assertEqual(program.stderr.count("\n"), 1, program.stderr)
                    if text == NO_LAYER_SHELL:
                        self.assertIn('"GNOME on Xorg" session', program.stderr)
                    if text in (WAYLAND, NO_LAYER_SHELL):
                        self.assertIn(WAYLAND, program.stderr)
                        self.assertIn("X11 session", program.stderr)
                        self.assertIn("TESSIVAR_ALLOW_XWAYLAND=1", program.stderr)
                        self.assertFalse(os.path.exists(screenshot), "refused before any capture")

    def test_asked_for_it_runs_on_xwayland(self):
        with harness.weston_xwayland() as session, shell.desktop(server=contextlib.nullcontext(session)) as desktop:
            env = self.wayland_env(desktop, session, {"TESSIVAR_ALLOW_XWAYLAND": "1"})
            with shell.Program([os.path.join(harness.build_dir(), "tessivar")], env) as program:
                desktop.registered_item()
                harness.wait_until(lambda: page_booted(env), message="the page to boot on Xwayland")
                self.assertIsNone(program.process.poll(), program.stderr)
                self.assertNotIn(WAYLAND, program.stderr)


if __name__ == "__main__":
    unittest.main()
