"""Cursor position and monitor lookup of the Win32 layer, under Wine, against
the X server's own idea of the pointer and the monitors."""

import unittest

import harness
import wine
from harness import Monitor


def nearest(rects: list[tuple[int, int, int, int]], x: int, y: int) -> int:
    """Index of the rectangle containing (x, y), else of the nearest one."""
    def distance(rect):
        left, top, width, height = rect
        dx = max(left - x, 0, x - (left + width - 1))
        dy = max(top - y, 0, y - (top + height - 1))
        return dx * dx + dy * dy
    return min(range(len(rects)), key=lambda i: (distance(rects[i]), i))


class Layout:
    """Runs the probe on one X server."""

    def __init__(self, session: wine.Session):
        self.session = session

    def probe(self, *args: str) -> list[str]:
        return self.session.lines(wine.DISPLAY_PROBE, *args)

    def cursor_at(self, x: int, y: int) -> str:
        harness.move_pointer(self.session.display, x, y)
        return self.probe("cursor")[0]

    def monitors(self) -> list[tuple[int, int, int, int]]:
        return [tuple(int(v) for v in line.split()) for line in self.probe("monitors")]


class OneMonitor(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        x = cls.enterClassContext(harness.Xvfb(1280, 800))
        cls.layout = Layout(cls.enterClassContext(wine.session(x.display)))

    def test_cursor_text_matches_the_x_pointer(self):
        for x, y in [(0, 0), (1024, 768), (1279, 799), (7, 500)]:
            with self.subTest(x=x, y=y):
                self.assertEqual(self.layout.cursor_at(x, y), f"{x};{y}")

    def test_every_point_inside_or_outside_is_monitor_0(self):
        for x, y in [(0, 0), (640, 400), (5000, 5000), (-300, -20), (1279, 900)]:
            with self.subTest(x=x, y=y):
                self.assertEqual(self.layout.probe("monitor", str(x), str(y)), ["0"])

    def test_the_display_list_has_the_screen_at_scale_1(self):
        (line,) = self.layout.probe("displays")
        name, width, height, scale = line.split()
        self.assertTrue(name.startswith("\\\\.\\DISPLAY"), name)
        self.assertEqual((int(width), int(height), float(scale)), (1280, 800, 1.0))

    def test_the_process_ends_up_per_monitor_aware(self):
        (line,) = self.layout.probe("dpi")
        self.assertTrue(line.startswith("aware "), line)


class TwoMonitors(unittest.TestCase):
    """Side by side, of different heights, so there is a gap below the
    smaller one; then the smaller one left of the primary (negative x)."""

    def test_gap_between_monitors_of_different_heights(self):
        with harness.XorgDummy([Monitor(1280, 1024, 0, 0), Monitor(1024, 768, 1280, 0)]) as x, \
                wine.session(x.display) as session:
            layout = Layout(session)
            rects = layout.monitors()
            self.assertEqual(sorted(rects), [(0, 0, 1280, 1024), (1280, 0, 1024, 768)])
            displays = layout.probe("displays")
            self.assertEqual([tuple(int(v) for v in d.split()[1:3]) for d in displays],
                             [(w, h) for _, _, w, h in rects], "display list in monitor order")
            tall, short = rects.index((0, 0, 1280, 1024)), rects.index((1280, 0, 1024, 768))
            # Inside each, in the gap below the short one (nearer the tall one
            # or nearer the short one), and far outside.
            for x_, y_, expected in [(10, 10, tall), (1300, 10, short), (2303, 767, short), (1300, 900, tall),
                                     (2200, 800, short), (5000, 5000, short), (-50, 20, tall)]:
                with self.subTest(x=x_, y=y_):
                    self.assertEqual(nearest(rects, x_, y_), expected)
                    self.assertEqual(layout.probe("monitor", str(x_), str(y_)), [str(expected)])
            harness.move_pointer(x.display, 1500, 300)
            cursor = layout.probe("cursor")[0]
            self.assertEqual(cursor, "1500;300")
            self.assertEqual(layout.probe("monitor", "1500", "300"), [str(short)])

    def test_monitor_left_of_the_primary_has_negative_x(self):
        with harness.XorgDummy([Monitor(1024, 768, 0, 0), Monitor(1280, 1024, 1024, 0)], primary=1) as x, \
                wine.session(x.display) as session:
            layout = Layout(session)
            rects = layout.monitors()
            self.assertIn((-1024, 0, 1024, 768), rects)
            left = rects.index((-1024, 0, 1024, 768))
            for root_x, root_y in [(100, 100), (0, 0), (1023, 767)]:
                with self.subTest(x=root_x, y=root_y):
                    text = layout.cursor_at(root_x, root_y)
                    self.assertEqual(text, f"{root_x - 1024};{root_y}")
                    cx, cy = (int(v) for v in text.split(";"))
                    self.assertEqual(layout.probe("monitor", str(cx), str(cy)), [str(left)])
            self.assertEqual(layout.cursor_at(1024, 0), "0;0")
            self.assertEqual(layout.probe("monitor", "0", "0"), [str(1 - left)])


if __name__ == "__main__":
    unittest.main()
