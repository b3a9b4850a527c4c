"""The tray icon through the real StatusNotifierItem and dbusmenu protocols."""

import os
import subprocess
import unittest

from gi.repository import GLib

import harness
from harness import shell, tray


class TrayTest(unittest.TestCase):
    def test_the_menu_holds_only_quit_and_choosing_it_ends_with_status_zero(self):
        with shell.desktop() as desktop, desktop.program() as program:
            name, path = desktop.registered_item()
            self.assertGreater(os.path.getsize(os.path.join(desktop.tmp, "screenshot.png")), 0,
                               "the icon comes only after the start-up capture")
            bus = tray.connect(desktop)
            menu_path, items = tray.menu_items(bus, name, path)
            self.assertEqual([props.get("label") for _, props in items], ["Quit"])
            quit_id = items[0][0]

            # The menu's root and unknown identifiers do nothing.
            for other in (0, quit_id + 1000):
                with self.subTest(item=other):
                    try:
                        tray.click(bus, name, menu_path, other)
                    except GLib.Error:
                        pass  # the menu may refuse an unknown id over the bus; either way nothing happens
                    self.assertIsNone(program.process.poll())
                    self.assertTrue(tray.has_owner(bus, name))

            tray.click(bus, name, menu_path, quit_id)
            self.assertEqual(program.wait_exit(), 0)
            harness.wait_until(lambda: not tray.has_owner(bus, name), message="the tray item to leave the bus")

    def test_the_icon_registers_with_a_watcher_that_comes_after_the_program(self):
        # As at login, where the panel often starts after the programs the session starts.
        with shell.desktop(tray_watcher=False) as desktop, desktop.program() as program:
            harness.wait_until(lambda: subprocess.run(["xdotool", "search", "--name", "^Tessivar$"], env=desktop.env,
                                                      capture_output=True).returncode == 0,
                               message="the program's window")
            with shell.status_notifier_watcher(desktop.env) as watcher:
                desktop.watcher = watcher
                tray.choose_quit(desktop)
                self.assertEqual(program.wait_exit(), 0)
            self.assertNotIn("Gdk-CRITICAL", program.stderr)


if __name__ == "__main__":
    unittest.main()
