"""The Win32 shell's parts under Wine, driven with real X input: the tray
icon and its "Quit" menu, the lens window's make-up, global hotkeys."""

import subprocess
import unittest

import harness
import wine

WS_POPUP, WS_CAPTION, WS_THICKFRAME, WS_VISIBLE = 0x80000000, 0x00C00000, 0x00040000, 0x10000000
WS_EX_TOPMOST, WS_EX_TOOLWINDOW, WS_EX_APPWINDOW, WS_EX_LAYERED = 0x8, 0x80, 0x40000, 0x80000


class Shell(wine.OnXvfb):

    def xdotool(self, *args: str) -> str:
        return wine.xdotool(self.x.display, *args)

    def geometry(self, window: int) -> dict[str, int]:
        return {k: int(v) for k, v in (line.split("=", 1) for line in
                                       self.xdotool("getwindowgeometry", "--shell", str(window)).split())}

    def click_at(self, x: int, y: int, *click: str) -> None:
        here = dict(line.split("=", 1) for line in self.xdotool("getmouselocation", "--shell").split())
        # A synchronous move waits for motion, which never comes when the pointer is already there.
        if (int(here["X"]), int(here["Y"])) != (x, y):
            harness.move_pointer(self.x.display, x, y)
        self.xdotool("click", *click)

    def click_tray_icon(self, *click: str) -> None:
        tray = harness.wait_until(lambda: wine.tray_window(self.x.display), message="the tray icon")
        where = self.geometry(tray)
        self.click_at(where["X"] + 10, where["Y"] + 10, *click)

    def test_tray_clicks_and_quit_from_its_menu(self):
        with self.session.start(wine.SHELL_PROBE, "tray") as probe:
            probe.wait_line("ready")
            self.click_tray_icon("1")
            probe.wait_line("event left_click")
            self.click_tray_icon("--repeat", "2", "--delay", "80", "1")
            probe.wait_line("event double_click")
            self.click_tray_icon("3")
            probe.wait_line("event right_click")
            # The menu opens at the pointer, as a window of the probe.
            menu = harness.wait_until(lambda: wine.visible_windows(self.x.display, "--class", "shell_probe.exe"),
                                      message="the tray menu")[0]
            where, tray = self.geometry(menu), self.geometry(wine.tray_window(self.x.display))
            self.assertEqual((where["X"], where["Y"]), (tray["X"] + 10, tray["Y"] + 10))
            self.click_at(where["X"] + where["WIDTH"] // 2, where["Y"] + where["HEIGHT"] // 2, "1")
            self.assertEqual(probe.wait_exit(), 0)
            self.assertEqual(probe.lines[-1], "event menu_item_click quit")
            self.assertEqual(probe.lines.count("event menu_item_click quit"), 1)
        harness.wait_until(lambda: wine.tray_window(self.x.display) is None, message="the tray icon to go")

    def test_the_lens_window_is_a_hidden_unlayered_topmost_popup_centred_on_its_monitor(self):
        values = dict(line.split(" ", 1) for line in self.session.lines(wine.SHELL_PROBE, "window"))
        style, ex_style = int(values["style"], 16), int(values["exstyle"], 16)
        self.assertTrue(style & WS_POPUP)
        self.assertFalse(style & (WS_CAPTION | WS_THICKFRAME | WS_VISIBLE), hex(style))
        # Transparent through the desktop's composition, not as a layered window,
        # which could not show a hosted WebView2.
        self.assertEqual(ex_style & (WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_TOOLWINDOW),
                         WS_EX_TOPMOST | WS_EX_APPWINDOW, hex(ex_style))
        self.assertEqual(values["monitor"], f"0 0 {self.WIDTH} {self.HEIGHT}")
        self.assertEqual(values["bounds"], f"{(self.WIDTH - 256) // 2} {(self.HEIGHT - 256) // 2} 256 256")
        self.assertEqual(values["title"], "Tessivar")
        self.assertEqual([values[k] for k in ("visible", "decorated", "resizable", "shown", "foreground")],
                         ["0", "0", "0", "1", "1"])

    def test_a_global_hotkey_arrives_once_per_press(self):
        subprocess.run(["xset", "r", "off"], env=self.x.env, check=True)  # Wine ignores MOD_NOREPEAT
        with self.session.start(wine.SHELL_PROBE, "hotkeys") as probe:
            probe.wait_line("ready")
            # Wine delivers hotkeys only while the X focus is on one of its windows.
            lens = harness.wait_until(lambda: wine.visible_windows(self.x.display, "--name", "^Tessivar$"),
                                      message="the lens window")[0]
            self.xdotool("windowfocus", "--sync", str(lens))
            for presses in (1, 2):
                self.xdotool("key", "ctrl+alt+a")
                harness.wait_until(lambda: probe.lines.count("hotkey 1") == presses, message=f"press {presses}")
            self.xdotool("key", "ctrl+alt+q")
            self.assertEqual(probe.wait_exit(), 0)
            self.assertEqual(probe.lines, ["ready", "hotkey 1", "hotkey 1", "hotkey 2"])


if __name__ == "__main__":
    unittest.main()
