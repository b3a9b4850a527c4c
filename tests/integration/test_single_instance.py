"""One running copy per user: a second start says so and leaves the first
as it was; the claim ends with the first copy, however it ends."""

import os
import signal
import stat
import unittest

import harness
from harness import shell, tray

ALREADY_RUNNING = "Tessivar is already running.\n"
LOCK = "org.tessivar.lens.lock"


def registrations(desktop) -> int:
    return sum(line.startswith("REGISTERED ") for line in desktop.watcher.lines)


class SingleInstanceTest(unittest.TestCase):
    def test_a_second_start_ends_with_zero_and_leaves_the_first_untouched(self):
        with shell.desktop() as desktop, desktop.program() as first:
            name, _ = desktop.registered_item()
            screenshot = os.path.join(desktop.tmp, "screenshot.png")
            before = os.stat(screenshot)
            with desktop.program() as second:
                self.assertEqual(second.wait_exit(), 0)
                self.assertEqual(second.stderr, ALREADY_RUNNING)
                self.assertEqual(second.lines, [])
            after = os.stat(screenshot)
            self.assertEqual((after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns),
                             "the second copy took no screenshot")
            self.assertIsNone(first.process.poll())
            self.assertEqual(registrations(desktop), 1)
            self.assertTrue(tray.has_owner(tray.connect(desktop), name))

            tray.choose_quit(desktop)
            self.assertEqual(first.wait_exit(), 0)
            # Once the first has quit, a new start runs.
            with desktop.program() as third:
                harness.wait_until(lambda: registrations(desktop) == 2, message="the new copy's tray icon")
                self.assertIsNone(third.process.poll())

    def test_a_copy_that_was_killed_leaves_no_claim_behind(self):
        with shell.desktop() as desktop:
            with desktop.program() as first:
                desktop.registered_item()
                os.killpg(first.process.pid, signal.SIGKILL)
                first.wait_exit()
            with desktop.program() as second:
                harness.wait_until(lambda: registrations(desktop) == 2, message="the new copy's tray icon")
                self.assertIsNone(second.process.poll())

    def test_the_claim_is_a_private_file_in_the_user_s_runtime_directory(self):
        with shell.desktop() as desktop, desktop.program():
            desktop.registered_item()
            lock = os.lstat(os.path.join(desktop.tmp, LOCK))
            self.assertTrue(stat.S_ISREG(lock.st_mode))
            self.assertEqual(stat.S_IMODE(lock.st_mode), 0o600)
            # Another user's runtime directory holds another user's claim.
            other_runtime = os.path.join(desktop.tmp, "other-user")
            os.mkdir(other_runtime, 0o700)
            env = dict(desktop.env, XDG_RUNTIME_DIR=other_runtime)
            with shell.Program([os.path.join(harness.build_dir(), "tessivar")], env) as other:
                harness.wait_until(lambda: registrations(desktop) == 2, message="the other user's tray icon")
                self.assertIsNone(other.process.poll())

    def test_a_link_in_place_of_the_claim_is_not_followed_and_does_not_stop_the_start(self):
        """Without a claim the program runs as it would without the guard."""
        # A compositor, so that stderr stays empty of the missing-compositor notice.
        with shell.desktop(compositor=True) as desktop:
            target = os.path.join(desktop.tmp, "elsewhere")
            os.symlink(target, os.path.join(desktop.tmp, LOCK))
            with desktop.program() as program:
                desktop.registered_item()
                self.assertIsNone(program.process.poll())
                self.assertFalse(os.path.lexists(target))
            self.assertEqual(program.stderr, "")


if __name__ == "__main__":
    unittest.main()
