"""The whole program on KDE Plasma's compositor, headless: the picture taken
through KWin's screenshot service, Ctrl+Alt+A through KDE's global shortcuts,
the lens at the pointer; and KWin's refusal when no .desktop file grants this
program the screenshot."""

from __future__ import annotations

import contextlib
import os
import shutil
import subprocess
import tempfile
import unittest

import harness
from harness import kwin, shell
from harness.host_facts import LENS
from harness.input_device import InputDevice
from harness.lens import grid, unmagnified
from harness.pictures import lens_rect, write_png
from harness.pointer_path import check_following, lens_centre, path

WIDTH, HEIGHT = 1280, 800
# Linux key codes.
LEFT_CONTROL, LEFT_ALT, KEY_A = 29, 56, 30
# Qt's code of Ctrl+Alt+A, as KDE's shortcuts keep it.
CONTROL_ALT_A = 0x04000000 | 0x08000000 | 0x41
TOGGLE_ACTION = "['org.tessivar.lens', 'toggle', 'Tessivar', 'Show or hide the lens']"


class KwinSession(unittest.TestCase):
    """KWin headless for one class of tests: the first program each class starts is the session's first."""

    @classmethod
    def setUpClass(cls):
        stack = contextlib.ExitStack()
        cls.addClassCleanup(stack.close)
        cls.program = os.path.realpath(os.path.join(harness.build_dir(), "tessivar"))
        pointer = os.path.realpath(os.path.join(harness.build_dir(), "probes", "fake_input_pointer"))
        cls.session = stack.enter_context(
            kwin.kwin_headless(WIDTH, HEIGHT, screenshot_for=[cls.program], fake_input_for=[pointer]))
        cls.tmp = stack.enter_context(tempfile.TemporaryDirectory(prefix="tessivar-kwin-test-"))
        cls.env = {**cls.session.env, "TMPDIR": cls.tmp}
        # The test's pointer and keys, through KWin's fake input.
        cls.input = InputDevice([pointer], cls.env)
        cls.addClassCleanup(cls.input.close)

    def wallpaper(self, seed: int) -> harness.Png:
        """Test pattern ``seed`` as KWin's background (swaybg, a layer-shell
        client) instead of the last one; it once it shows."""
        path = os.path.join(self.tmp, f"wallpaper-{seed}.png")
        _, _, rgb = harness.test_pattern(WIDTH, HEIGHT, seed)
        write_png(path, WIDTH, HEIGHT, rgb)
        if getattr(self, "background", None):
            self.background.stop()
        self.background = harness.Background(["swaybg", "-i", path, "-m", "stretch"], env=self.env)
        self.addCleanup(self.background.stop)
        expected = harness.read_png(path)
        corners = [(5, 5), (WIDTH - 5, HEIGHT - 5)]
        harness.wait_until(lambda: all(kwin.screenshot(self.session).pixel(*point) == expected.pixel(*point)
                                       for point in corners),
                           message=f"wallpaper {seed} on KWin's output")
        return expected

    def lens_shows(self, picture: harness.Png, cursor, wallpaper: harness.Png) -> bool:
        """The lens stands centred on ``cursor`` and shows ``picture`` there at zoom 1."""
        grab = kwin.screenshot(self.session)
        rect = lens_rect(grab, wallpaper)
        place = (cursor[0] - LENS[0] // 2, cursor[1] - LENS[1] // 2, *LENS)
        return rect == place and not unmagnified(grab, picture, rect, cursor, 1.0, grid(*LENS))

    def shortcut_keys(self) -> str:
        return subprocess.run(["gdbus", "call", "--session", "--dest", kwin.SHORTCUTS, "--object-path",
                               "/kglobalaccel", "--method", "org.kde.KGlobalAccel.shortcut", TOGGLE_ACTION],
                              env=self.env, capture_output=True, text=True).stdout.strip()

    def press_and_change_wallpaper(self) -> harness.Png:
        """Ctrl+Alt+A once KDE holds it for the running program; then a new
        wallpaper, once the press's picture is taken. The new one."""
        # The page registers Ctrl+Alt+A, and KDE holds it for us.
        harness.wait_until(lambda: self.shortcut_keys() == f"([{CONTROL_ALT_A}],)",
                           message="Ctrl+Alt+A registered with KDE's shortcuts")
        screenshot = os.path.join(self.tmp, "screenshot.png")
        before = os.stat(screenshot).st_mtime_ns
        self.input.send(f"keys {LEFT_CONTROL} {LEFT_ALT} {KEY_A}")
        # The toggle first learns where the pointer is (KWin says so about
        # 0.2 s after the catchers map), then captures: the wallpaper
        # changes once that picture is written.
        harness.wait_until(lambda: os.stat(screenshot).st_mtime_ns != before, message="the picture of the press")
        return self.wallpaper(1)


class KwinLensTest(KwinSession):
    def test_the_lens_on_kwin(self):
        old = self.wallpaper(0)
        cursor = (500, 400)
        self.input.send(f"move {cursor[0]} {cursor[1]}")
        with shell.Program([self.program], self.env) as program:
            new = self.press_and_change_wallpaper()
            harness.wait_until(lambda: self.lens_shows(old, cursor, new),
                               message="the lens at the pointer, showing the picture taken at the press")

            cursor = (900, 300)
            self.input.send(f"move {cursor[0]} {cursor[1]}")
            harness.wait_until(lambda: self.lens_shows(old, cursor, new), message="the lens following the pointer")

            self.input.send(f"keys {LEFT_CONTROL} {LEFT_ALT} {KEY_A}")
            harness.wait_until(lambda: kwin.screenshot(self.session).rgba == new.rgba, message="the lens hidden")
            self.assertEqual(program.process.poll(), None, program.stderr)

    def test_without_the_desktop_file_kwin_refuses_and_the_program_says_why(self):
        # The same program at a path no .desktop file names.
        copy = os.path.join(self.tmp, "tessivar")
        shutil.copy(self.program, copy)
        with shell.Program([copy], self.env) as program:
            code = program.wait_exit()
        self.assertNotEqual(code, 0)
        self.assertIn("KWin refused to capture the screen", program.stderr)
        self.assertIn("X-KDE-DBUS-Restricted-Interfaces", program.stderr)


class KwinFollowingTest(KwinSession):
    def test_every_place_of_the_lens_is_centred_on_the_pointers_path(self):
        self.wallpaper(0)
        self.input.send("move {} {}".format(*path()[0]))
        with shell.Program([self.program], self.env):
            new = self.press_and_change_wallpaper()
            check_following(self, lambda point: self.input.send("move {} {}".format(*point)),
                            lambda: lens_centre(kwin.screenshot(self.session), new))
            self.input.send(f"keys {LEFT_CONTROL} {LEFT_ALT} {KEY_A}")
            harness.wait_until(lambda: kwin.screenshot(self.session).rgba == new.rgba, message="the lens hidden")


if __name__ == "__main__":
    unittest.main()
