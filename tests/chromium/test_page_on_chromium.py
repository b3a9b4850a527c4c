"""The page in Chromium, the engine of the Windows web view, answered by the
Windows host's core: the lens story pixel for pixel, the wheel as Windows
sends it, the hold combination from Windows key events, the renderer's memory
over toggles that each bring a fresh picture, and nothing refused or broken
on the way."""

import os
import unittest

import harness
from chromium_page import ChromiumPage, chromium_program
from harness.host_facts import LENS
from harness.processes import process_tree

MONITOR = (1280, 720)
CURSOR = (400, 300)
TOP_ZOOM = 1.5 ** 4

# Windows reports −100 for one notch away from the user (WHEEL_DELTA 120).
NOTCH = -100

# Input.dispatchKeyEvent modifiers.
SHIFT, CTRL = 8, 2

# Each toggle decodes a fresh 4K picture (32 MiB). A renderer that keeps them
# grows by about that much a toggle (+150 % over 8 toggles, measured); one
# that lets them go when the window hides stays within a few MiB.
MEMORY_PICTURE = (3840, 2160)
MEMORY_TOGGLES = 8
MEMORY_GROWTH_LIMIT = 0.5


def renderer_pss_mib(page):
    """The renderers' proportional set size once two samples half a second
    apart agree within 2 MiB (released memory leaves in steps)."""
    def sample():
        total = 0
        for pid in process_tree(page.browser.pid)[1:]:
            try:
                with open(f"/proc/{pid}/cmdline") as f:
                    if "--type=renderer" not in f.read():
                        continue
                with open(f"/proc/{pid}/smaps_rollup") as f:
                    total += next(int(line.split()[1]) for line in f if line.startswith("Pss:"))
            except OSError:
                continue
        return total / 1024

    previous = [sample()]

    def settled():
        page.settle(0.5)  # the sampling interval
        current = sample()
        agreed = abs(current - previous[0]) <= 2
        previous[0] = current
        return current if agreed else None
    return page.wait_until(settled, "the renderer's memory to settle")


def grid(width, height, margin, steps=9):
    """Points spread over the lens, clear of its ring and rounded corners."""
    return [(margin + (width - 2 * margin) * i // (steps - 1), margin + (height - 2 * margin) * j // (steps - 1))
            for i in range(steps) for j in range(steps)]


def unmagnified(grab, rgb, cursor, zoom, margin):
    """The lens pixels that are not the picture pixel they magnify: the
    nearest neighbour, ±1 for rounding, never a blend or a converted colour."""
    wrong = []
    for px, py in grid(grab.width, grab.height, margin):
        source_x = cursor[0] + (px + 0.5 - grab.width / 2) / zoom
        source_y = cursor[1] + (py + 0.5 - grab.height / 2) / zoom
        candidates = set()
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                x, y = int(source_x) + dx, int(source_y) + dy
                at = (y * MONITOR[0] + x) * 3
                candidates.add(tuple(rgb[at:at + 3]))
        if grab.pixel(px, py)[:3] not in candidates:
            wrong.append(((px, py), grab.pixel(px, py)[:3]))
    return wrong


class WindowsKeys:
    """Key events as Chromium on Windows makes them from WM_KEYDOWN and
    WM_KEYUP: key value, physical code, virtual-key code and the modifiers
    held."""

    MODIFIERS = {"Shift": SHIFT, "Control": CTRL}

    def __init__(self, page):
        self.page = page
        self.held = 0

    def down(self, key, code, virtual_key):
        self.held |= self.MODIFIERS.get(key, 0)
        self._send("rawKeyDown", key, code, virtual_key)

    def up(self, key, code, virtual_key):
        self.held &= ~self.MODIFIERS.get(key, 0)
        self._send("keyUp", key, code, virtual_key)

    def _send(self, kind, key, code, virtual_key):
        self.page.call("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=virtual_key,
                       nativeVirtualKeyCode=virtual_key, modifiers=self.held)


@unittest.skipUnless(chromium_program(), "needs Chromium")
class PageOnChromiumTest(unittest.TestCase):
    def open(self, scale=1.0) -> ChromiumPage:
        page = ChromiumPage(scale=scale, monitor=MONITOR)
        self.addCleanup(page.close)
        return page

    def finish(self, page):
        """No console error, no exception, no policy violation, no request
        outside the two origins, then the browser closed."""
        page.settle(0.2)
        self.assertEqual((page.problems, page.foreign), ([], []))
        page.close()

    def settled_grab(self, page, name):
        """The lens once two captures in a row agree."""
        path = os.path.join(page.tmp, name)
        previous = page.screenshot(path)
        for _ in range(100):
            page.settle(0.1)
            grab = page.screenshot(path)
            if grab.rgba == previous.rgba:
                return grab
            previous = grab
        self.fail("the lens never settled")

    def test_the_lens_story_pixel_for_pixel(self):
        for scale in (1.0, 2.0):
            with self.subTest(scale=scale):
                page = self.open(scale)
                rgb, _ = page.picture(*MONITOR, seed=1)
                page.ask(op="cursor", x=CURSOR[0], y=CURSOR[1])
                margin = round(20 * scale)

                page.press_hotkey()
                page.wait_until(page.visible, "the lens to show")
                base = (round(LENS[0] * scale), round(LENS[1] * scale))
                page.wait_until(lambda: page.size == base, "the lens at zoom 1")
                grab = self.settled_grab(page, "zoom1.png")
                self.assertEqual((grab.width, grab.height), base)
                self.assertEqual(unmagnified(grab, rgb, CURSOR, 1.0, margin), [], "zoom 1")

                top = (round(LENS[0] * scale * TOP_ZOOM), round(LENS[1] * scale * TOP_ZOOM))
                # The protocol's deltas are device pixels: the page sees NOTCH.
                for _ in range(4):
                    page.call("Input.dispatchMouseEvent", type="mouseWheel", x=64, y=32, deltaX=0,
                              deltaY=NOTCH * scale)
                page.wait_until(lambda: page.size == top, "the lens at the top zoom")
                grab = self.settled_grab(page, "top.png")
                self.assertEqual(unmagnified(grab, rgb, CURSOR, TOP_ZOOM, margin), [], "top zoom")

                page.press_hotkey()
                page.wait_until(lambda: not page.visible(), "the lens to hide")

                # Shown again: the fresh picture, not the one before.
                rgb, _ = page.picture(*MONITOR, seed=2)
                page.press_hotkey()
                page.wait_until(page.visible, "the lens to show again")
                grab = self.settled_grab(page, "fresh.png")
                zoom = grab.width / (LENS[0] * scale)
                self.assertEqual(unmagnified(grab, rgb, CURSOR, zoom, margin), [], "the fresh picture")
                self.finish(page)

    def test_the_hold_combination_from_windows_key_events(self):
        # What Windows reports for the A key on each layout, without and with
        # Shift; its virtual-key code is the same on both.
        for layout, lower, upper in (("Latin", "a", "A"), ("Cyrillic", "ф", "Ф")):
            with self.subTest(layout=layout):
                page = self.open()
                page.picture(*MONITOR, seed=1)
                page.press_hotkey()
                page.wait_until(page.visible, "the lens to show")
                emptied = "document.querySelector('.wrapper').classList.contains('hide')"
                url = "document.querySelector('.screen').style.backgroundImage"
                keys = WindowsKeys(page)
                keys.down("Shift", "ShiftLeft", 16)
                keys.down("Control", "ControlLeft", 17)
                keys.down(upper, "KeyA", 65)
                page.settle(0.2)
                self.assertFalse(page.evaluate(emptied), "holding keeps the active lens")
                shown = page.evaluate(url)

                keys.up(upper, "KeyA", 65)
                page.wait_until(lambda: page.evaluate(emptied), "the release to empty the lens")
                keys.down(upper, "KeyA", 65)
                page.wait_until(lambda: not page.evaluate(emptied), "the press to bring the lens back")
                self.assertNotEqual(page.evaluate(url), shown, "a fresh picture")

                # Released Shift first, then A with its unshifted value.
                keys.up("Shift", "ShiftLeft", 16)
                page.wait_until(lambda: page.evaluate(emptied), "the release of Shift to empty the lens")
                keys.up(lower, "KeyA", 65)
                keys.up("Control", "ControlLeft", 17)
                self.assertTrue(page.visible(), "the window stays shown, emptied")
                self.finish(page)

    def test_toggles_with_a_fresh_picture_each_leave_the_renderer_as_it_was(self):
        page = ChromiumPage(monitor=MEMORY_PICTURE)
        self.addCleanup(page.close)
        sizes = []
        for number in range(1, MEMORY_TOGGLES + 1):
            page.picture(*MEMORY_PICTURE, seed=number)
            page.press_hotkey()
            page.wait_until(page.visible, "the lens to show")
            page.wait_until(lambda: page.evaluate(
                "document.querySelector('.wrapper').style.opacity !== '0'"), "the fresh picture to show")
            page.press_hotkey()
            page.wait_until(lambda: not page.visible(), "the lens to hide")
            if number in (1, MEMORY_TOGGLES):
                sizes.append(renderer_pss_mib(page))
        first, last = sizes
        self.assertLess((last - first) / first, MEMORY_GROWTH_LIMIT,
                        f"renderer {first:.1f} MiB after the first toggle, {last:.1f} after {MEMORY_TOGGLES}")
        self.finish(page)

    def test_a_refused_service_is_refused(self):
        page = self.open()
        calls = len(page.driver.calls)
        reply = page.evaluate("""new Promise((resolve) => {
            chrome.webview.addEventListener('message', (event) => {
              if (event.data.id === 1000000) resolve(event.data.reply);
            });
            chrome.webview.postMessage({ id: 1000000, request: { service: 'shell', op: 'execute', args: {} } });
        })""")
        self.assertEqual(reply, {"ok": False, "error": "not permitted: shell.execute"})
        self.assertEqual(page.driver.calls[calls:], [])
        self.finish(page)


if __name__ == "__main__":
    unittest.main()
