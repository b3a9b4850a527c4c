"""tessivar.exe started under Wine: the start-up capture, then the shell up
to the web view, which this system does not have."""

import os
import shutil
import tempfile
import unittest

import harness
import wine

WEB_VIEW_MISSING = ("shell application failed to run: "
                    "the Microsoft Edge WebView2 Runtime is not installed (no EBWebView folder registered by "
                    "EdgeUpdate, and WEBVIEW2_BROWSER_EXECUTABLE_FOLDER is not set); install it from "
                    "https://developer.microsoft.com/microsoft-edge/webview2/")


class StartUp(wine.OnXvfb):

    def temp_directory(self, name: str, create: bool = True) -> str:
        path = tempfile.mkdtemp(prefix=name, dir=os.path.join(wine.PREFIX, "drive_c"))
        self.addCleanup(shutil.rmtree, path, True)
        if not create:
            os.rmdir(path)
        self.session.set_temp_directory(path)
        return path

    def start(self) -> tuple[int, list[str], bool]:
        """Runs the program; returns its status, its stderr lines and whether
        Wine's tray window was mapped meanwhile."""
        with wine.MapWatcher(self.x.display) as watcher:
            done = self.session.run(wine.EXE)
        return done.returncode, done.stderr.splitlines(), watcher.tray_shown

    def test_screenshot_then_tray_icon_then_the_missing_web_view_ends_with_101(self):
        temp = self.temp_directory("start-")
        status, errors, tray_shown = self.start()
        self.assertEqual(status, 101)
        self.assertEqual(errors, [WEB_VIEW_MISSING])
        png = harness.read_png(os.path.join(temp, "screenshot.png"))
        self.assertEqual((png.width, png.height), (self.WIDTH, self.HEIGHT))
        self.assertTrue(tray_shown, "the tray icon was shown")
        self.assertIsNone(wine.tray_window(self.x.display), "and taken off again at exit")

    def test_a_temporary_directory_that_cannot_be_written_ends_with_101_before_any_tray_icon(self):
        temp = self.temp_directory("missing-", create=False)
        status, errors, tray_shown = self.start()
        self.assertEqual(status, 101)
        self.assertEqual(len(errors), 1, errors)
        self.assertTrue(errors[0].startswith("Couldn't write the screenshot file: CreateFileW failed: "), errors)
        self.assertFalse(os.path.exists(temp))
        self.assertFalse(tray_shown)

    def test_options_print_and_end_before_the_screenshot_and_other_arguments_are_refused(self):
        temp = self.temp_directory("arguments-")
        usage = "Usage: tessivar [--help | --version | --toggle]"
        cases = [
            (["--version"], 0, ["tessivar 1.3.0"], []),
            (["--help"], 0, None, []),
            (["/?"], 2, [], ["tessivar: unknown argument '/?'", usage]),
            (["--help", "-v"], 2, [], ["tessivar: unknown argument '-v'", usage]),
            (["--toggle"], 1, [], ["tessivar: no running copy of Tessivar to toggle"]),
        ]
        for arguments, status, out, err in cases:
            with self.subTest(arguments=arguments):
                done = self.session.run(wine.EXE, *arguments)
                self.assertEqual((done.returncode, done.stderr.splitlines()), (status, err))
                if out is not None:
                    self.assertEqual(done.stdout.splitlines(), out)
                else:
                    self.assertEqual(done.stdout.splitlines()[0], usage)
                self.assertFalse(os.path.exists(os.path.join(temp, "screenshot.png")))


if __name__ == "__main__":
    unittest.main()
