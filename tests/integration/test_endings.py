"""How the real program ends besides "Quit": SIGTERM, SIGINT and SIGHUP end it
as Quit does (status 0, tray icon gone from the bus, its files removed), and a
lost X server ends it with a message and status 1, leaving nothing but the
screenshot and no process behind."""

import os
import signal
import unittest

import harness
from harness import shell, tray
from harness.processes import alive, process_tree

NAME = "screenshot.png"


def program_files(directory) -> list[str]:
    """What the program leaves in the temporary directory: the screenshot, its
    scratch files, the tray icon's directory."""
    return sorted(n for n in os.listdir(directory) if NAME in n or n.startswith("tessivar-"))


class EndingsTest(unittest.TestCase):
    def test_ending_signals_end_the_program_as_quit_does(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number.name), shell.desktop() as desktop, desktop.program() as program:
                name, _ = desktop.registered_item()
                self.assertTrue(any(n.startswith("tessivar-") for n in os.listdir(desktop.tmp)))
                program.process.send_signal(number)
                self.assertEqual(program.wait_exit(), 0, program.stderr)
                self.assertEqual(program_files(desktop.tmp), [NAME])
                bus = tray.connect(desktop)
                harness.wait_until(lambda: not tray.has_owner(bus, name), message="the tray item to leave the bus")

    def test_a_lost_x_server_ends_the_program_with_1_and_a_message(self):
        server = harness.Xvfb()
        with shell.desktop(server=server) as desktop, desktop.program() as program:
            desktop.registered_item()
            tree = process_tree(program.process.pid)
            self.assertGreater(len(tree), 1, "the web view's processes")
            os.kill(server.pid, signal.SIGKILL)
            self.assertEqual(program.wait_exit(), 1)
            self.assertIn(f"lost the connection to the X server {desktop.display}", program.stderr)
            self.assertEqual(program_files(desktop.tmp), [NAME])
            harness.wait_until(lambda: not any(alive(pid) for pid in tree), message="every process to end")


if __name__ == "__main__":
    unittest.main()
