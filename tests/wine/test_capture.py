"""Screen capture to "screenshot.png" through the Win32 layer (GDI), under
Wine, compared pixel for pixel with what the X server shows."""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest

import harness
import wine
from harness import Monitor


def expected_rgba(pattern: tuple[int, int, bytes], left: int, top: int, width: int, height: int) -> bytes:
    """The pattern's rectangle as RGBA with alpha 255."""
    pattern_width, _, rgb = pattern
    out = bytearray(width * height * 4)
    for row in range(height):
        start = ((top + row) * pattern_width + left) * 3
        line = rgb[start:start + width * 3]
        at = row * width * 4
        out[at + 0:at + width * 4:4] = line[0::3]
        out[at + 1:at + width * 4:4] = line[1::3]
        out[at + 2:at + width * 4:4] = line[2::3]
        out[at + 3:at + width * 4:4] = b"\xff" * width
    return bytes(out)


class TempDirectory:
    """A fresh directory on drive C, made the programs' temporary directory."""

    def __init__(self, test: unittest.TestCase, session: wine.Session, name: str):
        drive_c = os.path.join(wine.PREFIX, "drive_c")
        self.unix = tempfile.mkdtemp(prefix=name, dir=drive_c)
        test.addCleanup(shutil.rmtree, self.unix)
        self.windows = session.set_temp_directory(self.unix)
        self.screenshot = os.path.join(self.unix, "screenshot.png")
        self.screenshot_windows = self.windows + "\\screenshot.png"


class OneScreen(wine.OnXvfb):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.pattern = harness.test_pattern(cls.WIDTH, cls.HEIGHT)
        harness.paint_root(cls.x.display, *cls.pattern)

    def capture(self, temp: TempDirectory) -> harness.Png:
        lines = self.session.lines(wine.DISPLAY_PROBE, "capture")
        self.assertEqual(lines, [temp.screenshot_windows] * 2)
        return harness.read_png(temp.screenshot)

    def test_the_picture_is_the_screen_pixel_for_pixel(self):
        temp = TempDirectory(self, self.session, "capture-")
        png = self.capture(temp)
        self.assertEqual((png.width, png.height), (self.WIDTH, self.HEIGHT))
        self.assertTrue(png.rgba == expected_rgba(self.pattern, 0, 0, self.WIDTH, self.HEIGHT),
                        "captured pixels differ from the screen")

    def test_the_file_holds_only_ihdr_idat_iend_as_8_bit_rgba(self):
        temp = TempDirectory(self, self.session, "layout-")
        png = self.capture(temp)
        self.assertEqual(png.chunks[0], "IHDR")
        self.assertEqual(png.chunks[-1], "IEND")
        self.assertEqual(set(png.chunks[1:-1]), {"IDAT"})
        self.assertEqual((png.bit_depth, png.colour_type, png.compression, png.filter_method, png.interlace),
                         (8, 6, 0, 0, 0))
        self.assertEqual(set(png.rgba[3::4]), {255})

    def test_a_temporary_directory_with_letters_outside_ascii(self):
        temp = TempDirectory(self, self.session, "Jörg-日本-")
        self.assertIn("Jörg-日本-", temp.windows)
        png = self.capture(temp)  # the path comes back as the same text in UTF-8
        self.assertEqual((png.width, png.height), (self.WIDTH, self.HEIGHT))

    def test_two_captures_in_a_row_rewrite_the_same_file(self):
        temp = TempDirectory(self, self.session, "twice-")
        probe = subprocess.Popen(["wine", wine.DISPLAY_PROBE, "capture", "2"], env=self.session.env,
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 text=True, encoding="utf-8")
        try:
            first = [probe.stdout.readline().rstrip("\n") for _ in range(2)]
            self.assertEqual(first, [temp.screenshot_windows] * 2)
            second_pattern = harness.test_pattern(self.WIDTH, self.HEIGHT, seed=1)
            harness.paint_root(self.x.display, *second_pattern)
            probe.stdin.write("\n")
            probe.stdin.flush()
            second = [probe.stdout.readline().rstrip("\n") for _ in range(2)]
            self.assertEqual(probe.wait(harness.DEADLINE), 0)
        finally:
            harness.paint_root(self.x.display, *self.pattern)
            if probe.poll() is None:
                probe.kill()
                probe.wait()
            probe.stdin.close()
            probe.stdout.close()
        self.assertEqual(second, first, "same path, and the remembered path equal to it")
        png = harness.read_png(temp.screenshot)
        self.assertTrue(png.rgba == expected_rgba(second_pattern, 0, 0, self.WIDTH, self.HEIGHT),
                        "the file holds the second picture")

    def test_what_stands_at_the_path_is_replaced_never_written_through(self):
        outside = tempfile.mkdtemp(prefix="tessivar-outside-")
        self.addCleanup(shutil.rmtree, outside)
        target, nowhere = os.path.join(outside, "target"), os.path.join(outside, "nowhere")
        for name, plant in [("a link to a file", lambda path: os.symlink(target, path)),
                            ("a dangling link", lambda path: os.symlink(nowhere, path))]:
            with self.subTest(planted=name):
                with open(target, "wb") as file:
                    file.write(b"the link's target")
                temp = TempDirectory(self, self.session, "planted-")
                plant(temp.screenshot)
                png = self.capture(temp)
                self.assertEqual((png.width, png.height), (self.WIDTH, self.HEIGHT))
                self.assertFalse(os.path.islink(temp.screenshot))
                with open(target, "rb") as file:
                    self.assertEqual(file.read(), b"the link's target", "written through the link")
                self.assertFalse(os.path.exists(nowhere))
                self.assertEqual(os.listdir(temp.unix), ["screenshot.png"], "scratch files left")

    def test_what_cannot_be_replaced_is_fatal_and_left_alone(self):
        # Windows has no FIFO in its file systems; Wine refuses to move a file
        # over one. Either way the capture says why and never blocks on it.
        for name, plant, left in [("a directory", os.mkdir, os.path.isdir),
                                  ("a FIFO", os.mkfifo, lambda path: stat.S_ISFIFO(os.lstat(path).st_mode))]:
            with self.subTest(planted=name):
                temp = TempDirectory(self, self.session, "unreplaceable-")
                plant(temp.screenshot)
                done = self.session.run(wine.DISPLAY_PROBE, "capture")
                self.assertEqual(done.returncode, 101)
                self.assertTrue(done.stderr.startswith("Couldn't write the screenshot file: MoveFileExW failed: "),
                                done.stderr)
                self.assertTrue(left(temp.screenshot))
                self.assertEqual(os.listdir(temp.unix), ["screenshot.png"], "scratch files left")

    def test_path_text_fails_on_an_unpaired_surrogate(self):
        self.assertEqual(self.session.lines(wine.DISPLAY_PROBE, "utf8"), [
            "ok " + "C:\\Temp\\".encode().hex(),
            "ok " + "C:\\Users\\Jörg\\日\\".encode().hex(),
            "ok " + "x\U0001F600y".encode().hex(),
            "fail",
            "fail",
        ])


class SecondMonitor(unittest.TestCase):
    def test_the_cursor_on_the_second_monitor_captures_that_whole_monitor(self):
        monitors = [Monitor(1280, 1024, 0, 0), Monitor(1024, 768, 1280, 0)]
        with harness.XorgDummy(monitors) as x, wine.session(x.display) as session:
            pattern = harness.test_pattern(2304, 1024)
            harness.paint_root(x.display, *pattern)
            harness.move_pointer(x.display, 1700, 200)
            temp = TempDirectory(self, session, "second-")
            self.assertEqual(session.lines(wine.DISPLAY_PROBE, "capture"), [temp.screenshot_windows] * 2)
            png = harness.read_png(temp.screenshot)
            self.assertEqual((png.width, png.height), (1024, 768))
            self.assertTrue(png.rgba == expected_rgba(pattern, 1280, 0, 1024, 768),
                            "captured pixels differ from the second monitor")


if __name__ == "__main__":
    unittest.main()
