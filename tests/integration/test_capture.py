"""Screen capture on a private Xvfb: pixels, PNG layout, path, start-up faults."""

import os
import subprocess
import tempfile
import unittest

import harness

WIDTH, HEIGHT = 800, 600
PROBE = os.path.join(harness.build_dir(), "probes", "capture_probe")
PROGRAM = os.path.join(harness.build_dir(), "tessivar")


class Probe:
    """capture_probe kept running, so captures share one process as in the host."""

    def __init__(self, env):
        self.process = subprocess.Popen([PROBE], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise AssertionError(f"the probe ended on {command!r}: {self.process.wait()}")
        return line.rstrip("\n")

    def close(self):
        self.process.stdin.close()
        self.process.wait(harness.DEADLINE)
        self.process.stdout.close()


def rgba_of(rgb):
    out = bytearray(len(rgb) // 3 * 4)
    out[0::4], out[1::4], out[2::4] = rgb[0::3], rgb[1::3], rgb[2::3]
    out[3::4] = b"\xff" * (len(rgb) // 3)
    return bytes(out)


class CaptureOnXvfb(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = harness.Xvfb(WIDTH, HEIGHT).__enter__()
        cls.addClassCleanup(cls.server.__exit__)

    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="tessivar-capture-")
        self.addCleanup(scratch.cleanup)
        self.tmpdir = scratch.name
        self.env = harness.x_env(self.server.display, TMPDIR=self.tmpdir)
        self.probe = Probe(self.env)
        self.addCleanup(self.probe.close)

    def paint(self, seed):
        width, height, rgb = harness.test_pattern(WIDTH, HEIGHT, seed)
        harness.paint_root(self.server.display, width, height, rgb)
        return rgba_of(rgb)

    def test_capture_holds_every_pixel_of_the_screen_with_opaque_alpha(self):
        expected = self.paint(seed=1)
        # Over the pattern, so a drawn cursor would show as a mismatch.
        harness.move_pointer(self.server.display, 200, 150)
        path, _ = self.probe.ask("capture").split("\t")

        self.assertEqual(path, os.path.join(self.tmpdir, "screenshot.png"))
        png = harness.read_png(path)
        self.assertEqual(png.chunks[0], "IHDR")
        self.assertEqual(png.chunks[-1], "IEND")
        self.assertEqual(set(png.chunks[1:-1]), {"IDAT"})
        self.assertEqual((png.width, png.height, png.bit_depth, png.colour_type, png.compression,
                          png.filter_method, png.interlace), (WIDTH, HEIGHT, 8, 6, 0, 0, 0))
        self.assertEqual(png.rgba[3::4], b"\xff" * (WIDTH * HEIGHT))
        self.assertTrue(png.rgba == expected, "the picture differs from the screen")

    def test_the_last_path_is_empty_until_a_capture_sets_it(self):
        self.paint(seed=4)
        self.assertEqual(self.probe.ask("last"), "<>")
        path, _ = self.probe.ask("capture").split("\t")
        self.assertEqual(self.probe.ask("last"), "<" + path + ">")

    def test_two_captures_in_a_row_give_the_same_path_and_the_second_picture(self):
        self.paint(seed=2)
        first = self.probe.ask("capture")
        expected = self.paint(seed=3)
        second = self.probe.ask("capture")

        self.assertEqual(first, second)
        path, last = second.split("\t")
        self.assertEqual(path, last)
        self.assertTrue(harness.read_png(path).rgba == expected, "the file holds another picture")

    def test_cursor_and_the_only_monitor(self):
        harness.move_pointer(self.server.display, 123, 45)
        self.assertEqual(self.probe.ask("cursor"), "123;45")
        self.assertEqual(self.probe.ask("displays"), f"screen {WIDTH} {HEIGHT} 1")
        self.assertEqual(self.probe.process.stdout.readline(), "end\n")
        for x, y in [(0, 0), (WIDTH - 1, HEIGHT - 1), (-5000, -5000), (99999, 10), (10, 99999)]:
            with self.subTest(point=(x, y)):
                self.assertEqual(self.probe.ask(f"index {x} {y}"), "0")


class StartUpFaults(unittest.TestCase):
    """Fatal start-up failures: status 101, one message on stderr, no file."""

    @classmethod
    def setUpClass(cls):
        cls.server = harness.Xvfb(320, 200).__enter__()
        cls.addClassCleanup(cls.server.__exit__)

    def programs(self):
        yield [PROBE, "capture"]
        # The whole program's start-up capture, once the shell is built too.
        if os.access(PROGRAM, os.X_OK):
            yield [PROGRAM]

    def test_faults_end_with_status_101_and_write_nothing(self):
        scratch = tempfile.TemporaryDirectory(prefix="tessivar-faults-")
        self.addCleanup(scratch.cleanup)
        a_file = os.path.join(scratch.name, "file")
        open(a_file, "w").close()
        writable = os.path.join(scratch.name, "writable")
        os.mkdir(writable)
        missing = os.path.join(scratch.name, "missing")
        cases = [
            ("no display", {"TMPDIR": writable}, ["DISPLAY"], "Couldn't find primary display.: ",
             writable),
            ("dead display", {"TMPDIR": writable, "DISPLAY": ":65000"}, [],
             "Couldn't find primary display.: ", writable),
            ("missing temp dir", {"TMPDIR": missing, "DISPLAY": self.server.display}, [],
             "Couldn't write the screenshot file: .*No such file or directory", missing),
            ("temp dir is a file", {"TMPDIR": a_file, "DISPLAY": self.server.display}, [],
             "Couldn't write the screenshot file: .*Not a directory", a_file),
        ]
        for program in self.programs():
            for name, values, removed, message, tmpdir in cases:
                with self.subTest(program=os.path.basename(program[0]), fault=name):
                    env = dict(os.environ, **values)
                    for key in removed:
                        env.pop(key, None)
                    result = subprocess.run(program, env=env, capture_output=True, text=True,
                                            timeout=harness.DEADLINE)
                    self.assertEqual(result.returncode, 101, result.stderr)
                    self.assertRegex(result.stderr, "^" + message)
                    self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                    self.assertFalse(os.path.exists(os.path.join(tmpdir, "screenshot.png")))


if __name__ == "__main__":
    unittest.main()
