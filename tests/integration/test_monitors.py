"""Several monitors on Xorg's dummy driver: order, lookup, capture of one monitor."""

import os
import subprocess
import tempfile
import unittest

import harness

PROBE = os.path.join(harness.build_dir(), "probes", "capture_probe")

# Root coordinates. The primary is listed first and is the virtual-screen
# origin, so the other monitor lies left of it; below that one is a gap.
PRIMARY = harness.Monitor(1280, 1024, x=1024, y=0)
LEFT = harness.Monitor(1024, 768, x=0, y=0)
ROOT_WIDTH, ROOT_HEIGHT = 2304, 1024


def crop_rgba(rgb, width, monitor):
    out = bytearray()
    for row in range(monitor.y, monitor.y + monitor.height):
        line = rgb[(row * width + monitor.x) * 3:(row * width + monitor.x + monitor.width) * 3]
        pixels = bytearray(monitor.width * 4)
        pixels[0::4], pixels[1::4], pixels[2::4] = line[0::3], line[1::3], line[2::3]
        pixels[3::4] = b"\xff" * monitor.width
        out += pixels
    return bytes(out)


@unittest.skipUnless(os.geteuid() == 0, "Xorg with the dummy driver needs root")
class TwoMonitors(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = harness.XorgDummy([PRIMARY, LEFT], primary=0).__enter__()
        cls.addClassCleanup(cls.server.__exit__)
        scratch = tempfile.TemporaryDirectory(prefix="tessivar-monitors-")
        cls.addClassCleanup(scratch.cleanup)
        cls.tmpdir = scratch.name
        cls.env = harness.x_env(cls.server.display, TMPDIR=cls.tmpdir)
        cls.pattern = harness.test_pattern(ROOT_WIDTH, ROOT_HEIGHT, seed=5)
        harness.paint_root(cls.server.display, *cls.pattern)

    def probe(self, *commands):
        result = subprocess.run([PROBE, *commands], env=self.env, capture_output=True, text=True,
                                timeout=harness.DEADLINE)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.splitlines()

    def test_displays_are_listed_in_the_server_order(self):
        listed = self.server.listed_monitors()
        self.assertEqual([monitor for _, monitor in listed], [PRIMARY, LEFT])
        expected = [f"{name} {m.width} {m.height} 1" for name, m in listed] + ["end"]
        self.assertEqual(self.probe("displays"), expected)

    def test_cursor_picks_the_monitor_and_its_whole_picture(self):
        cases = [
            # root point, cursor text, index, monitor captured
            ((1024 + 640, 512), "640;512", 0, PRIMARY),
            ((100, 200), "-924;200", 1, LEFT),
            ((1023, 767), "-1;767", 1, LEFT),
        ]
        for (x, y), text, index, monitor in cases:
            with self.subTest(point=(x, y)):
                harness.move_pointer(self.server.display, x, y)
                cursor, found, captured = self.probe("cursor", f"index {text.replace(';', ' ')}",
                                                     "capture")
                self.assertEqual(cursor, text)
                self.assertEqual(found, str(index))
                png = harness.read_png(captured.split("\t")[0])
                self.assertEqual((png.width, png.height), (monitor.width, monitor.height))
                self.assertTrue(png.rgba == crop_rgba(self.pattern[2], ROOT_WIDTH, monitor),
                                "the picture is not that monitor's")

    def test_points_outside_every_monitor_go_to_the_nearest(self):
        # Virtual-screen coordinates: the left monitor spans x -1024..-1, y 0..767.
        cases = [
            ((-10, 900), 0),      # in the gap, 10 px from the primary
            ((-1000, 800), 1),    # in the gap, 33 px below the left monitor
            ((-3000, 100), 1),    # far left
            ((5000, -50), 0),     # far right, above
            ((-512, 5000), 0),    # far below: the primary reaches lower
        ]
        for (x, y), index in cases:
            with self.subTest(point=(x, y)):
                self.assertEqual(self.probe(f"index {x} {y}"), [str(index)])


if __name__ == "__main__":
    unittest.main()
