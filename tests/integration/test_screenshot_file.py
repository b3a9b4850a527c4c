"""The screenshot file of the real program: only its owner can read it, and
whatever stands at its path (a link, a FIFO, another user's file) is replaced,
never written through, before start and while running; a directory there
ends the program with 101 and says why."""

import os
import stat
import subprocess
import tempfile
import unittest

import harness
from harness import shell, tray
from harness.host_facts import LENS
from harness.lens import lens_window

NAME = "screenshot.png"
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
NOBODY = 65534


def plant_link(path, outside):
    os.symlink(os.path.join(outside, "target"), path)


def plant_dangling_link(path, outside):
    os.symlink(os.path.join(outside, "nowhere"), path)


def plant_fifo(path, outside):
    os.mkfifo(path, 0o666)


def plant_foreign_file(path, outside):
    with open(path, "wb") as file:
        file.write(b"someone else's")
    os.chown(path, NOBODY, NOBODY)


# (what stands at the path, how to plant it); each is replaced by the capture.
REPLACED = [("a link to a file", plant_link), ("a dangling link", plant_dangling_link), ("a FIFO", plant_fifo),
            ("another user's file", plant_foreign_file)]


def program_files(directory) -> list[str]:
    """What the program leaves in the temporary directory: the screenshot, its
    scratch files, the tray icon's directory."""
    return sorted(n for n in os.listdir(directory) if NAME in n or n.startswith("tessivar-"))


def page_ready(env) -> bool:
    """Whether the page has sized the lens window, which it does after it has
    registered the hotkey."""
    return lens_window(env, *LENS) is not None


def lens_visible(env) -> bool:
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tessivar$"], env=env,
                          capture_output=True).returncode == 0


class ScreenshotFileTest(unittest.TestCase):
    def setUp(self):
        # Link targets live outside the temporary directory, where a write
        # through a link would land.
        self.outside = tempfile.mkdtemp(prefix="tessivar-outside-")
        self.addCleanup(subprocess.run, ["rm", "-rf", self.outside])

    def reset_outside(self):
        for name in os.listdir(self.outside):
            os.unlink(os.path.join(self.outside, name))
        with open(os.path.join(self.outside, "target"), "wb") as file:
            file.write(b"the link's target")

    def skip_unplantable(self, name):
        if name == "another user's file" and os.geteuid() != 0:
            self.skipTest("only root can plant another user's file")

    def assert_private_screenshot(self, directory):
        path = os.path.join(directory, NAME)
        info = os.lstat(path)
        self.assertTrue(stat.S_ISREG(info.st_mode), "not a regular file")
        self.assertEqual(stat.S_IMODE(info.st_mode), 0o600)
        self.assertEqual(info.st_uid, os.geteuid())
        with open(path, "rb") as file:
            self.assertEqual(file.read(8), PNG_SIGNATURE)
        with open(os.path.join(self.outside, "target"), "rb") as file:
            self.assertEqual(file.read(), b"the link's target", "written through the link")
        self.assertEqual(sorted(os.listdir(self.outside)), ["target"], "a dangling link's target was created")
        self.assertEqual([n for n in os.listdir(directory) if n.startswith("." + NAME)], [], "scratch files left")

    def test_the_screenshot_is_owner_only_in_tmpdir_else_xdg_runtime_dir(self):
        with shell.desktop() as desktop:
            runtime = os.path.join(desktop.tmp, "runtime")
            os.mkdir(runtime, 0o700)
            cases = [("$TMPDIR", desktop.env, desktop.tmp),
                     ("$XDG_RUNTIME_DIR", {**{k: v for k, v in desktop.env.items() if k != "TMPDIR"},
                                           "XDG_RUNTIME_DIR": runtime}, runtime)]
            for started, (name, env, directory) in enumerate(cases, 1):
                with self.subTest(directory=name):
                    self.reset_outside()
                    with shell.Program([os.path.join(harness.build_dir(), "tessivar")], env) as program:
                        item = desktop.nth_registered_item(started)
                        self.assert_private_screenshot(directory)
                        # The tray icon's directory sits beside it, owner-only too.
                        (icons,) = [n for n in os.listdir(directory) if n.startswith("tessivar-")]
                        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(directory, icons)).st_mode), 0o700)
                        tray.choose_quit(desktop, item)
                        self.assertEqual(program.wait_exit(), 0)
                    self.assertEqual(program_files(directory), [NAME])

    def test_what_stands_at_the_path_before_start_is_replaced(self):
        with shell.desktop() as desktop:
            path = os.path.join(desktop.tmp, NAME)
            started = 0
            for name, plant in REPLACED:
                with self.subTest(planted=name):
                    self.skip_unplantable(name)
                    self.reset_outside()
                    plant(path, self.outside)
                    with desktop.program() as program:
                        # The tray icon comes only after the start-up capture.
                        started += 1
                        item = desktop.nth_registered_item(started)
                        self.assert_private_screenshot(desktop.tmp)
                        tray.choose_quit(desktop, item)
                        self.assertEqual(program.wait_exit(), 0)
                    self.assertEqual(program_files(desktop.tmp), [NAME])
                    os.unlink(path)

    def test_a_directory_at_the_path_ends_start_up_with_101_and_says_why(self):
        with shell.desktop() as desktop:
            path = os.path.join(desktop.tmp, NAME)
            os.mkdir(path)
            with desktop.program() as program:
                self.assertEqual(program.wait_exit(), 101)
            self.assertEqual(program.stderr.strip(),
                             f"Couldn't write the screenshot file: can't replace {path}: Is a directory")
            self.assertEqual(os.listdir(path), [])
            self.assertEqual(program_files(desktop.tmp), [NAME], "start-up left something behind")

    def test_what_is_swapped_in_while_running_is_replaced_by_the_next_capture(self):
        with shell.desktop(window_manager=True, compositor=True) as desktop, desktop.program() as program:
            path = os.path.join(desktop.tmp, NAME)
            harness.wait_until(lambda: page_ready(desktop.env), message="the page to size the lens")
            for name, plant in REPLACED:
                with self.subTest(planted=name):
                    self.skip_unplantable(name)
                    self.reset_outside()
                    os.unlink(path)
                    plant(path, self.outside)
                    # Toggle on: the page asks for a fresh capture, then shows the lens.
                    subprocess.run(["xdotool", "key", "ctrl+alt+a"], env=desktop.env, check=True)
                    harness.wait_until(lambda: lens_visible(desktop.env), message="the lens to show")
                    self.assert_private_screenshot(desktop.tmp)
                    subprocess.run(["xdotool", "key", "ctrl+alt+a"], env=desktop.env, check=True)
                    harness.wait_until(lambda: not lens_visible(desktop.env), message="the lens to hide")
                    self.assertIsNone(program.process.poll(), program.stderr)

            # A directory cannot be replaced: the capture is fatal, with the
            # reason, and the tray icon's directory goes too.
            os.unlink(path)
            os.mkdir(path)
            subprocess.run(["xdotool", "key", "ctrl+alt+a"], env=desktop.env, check=True)
            self.assertEqual(program.wait_exit(), 101)
            self.assertEqual(program.stderr.strip(),
                             f"Couldn't write the screenshot file: can't replace {path}: Is a directory")
            self.assertEqual(os.listdir(path), [])
            self.assertEqual(program_files(desktop.tmp), [NAME])

    def test_quit_leaves_only_the_screenshot(self):
        with shell.desktop() as desktop, desktop.program() as program:
            tray.choose_quit(desktop)
            self.assertEqual(program.wait_exit(), 0)
            self.assertEqual(program_files(desktop.tmp), [NAME])


if __name__ == "__main__":
    unittest.main()
