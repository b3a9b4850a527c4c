"""The whole program on sway, headless: the Wayland shell's lens driven by a
virtual pointer, `tessivar --toggle` and sway's own binding, its pixels read
back through screencopy (grim)."""

from __future__ import annotations

import contextlib
import os
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

import harness
from harness import shell
from harness.lens import differing_pixels, grid, unmagnified

# Large enough for the lens at the top zoom, 1296x648.
WIDTH, HEIGHT = 1600, 900
LENS = (256, 128)
TOP_ZOOM = 5.0625


def write_png(path: str, width: int, height: int, rgb: bytes) -> None:
    rows = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))
    def chunk(kind: bytes, body: bytes) -> bytes:
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                   chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def lens_rect(grab: harness.Png, wallpaper: harness.Png) -> tuple[int, int, int, int] | None:
    """The bounding box of what differs from ``wallpaper``: the lens over it."""
    row = grab.width * 4
    rows = [y for y in range(grab.height) if grab.rgba[y * row:(y + 1) * row] != wallpaper.rgba[y * row:(y + 1) * row]]
    if not rows:
        return None
    # The middle row: clear of the rounded corners.
    middle = rows[len(rows) // 2]
    xs = [x for x in range(grab.width) if grab.pixel(x, middle) != wallpaper.pixel(x, middle)]
    return xs[0], rows[0], xs[-1] - xs[0] + 1, rows[-1] - rows[0] + 1


class Pointer:
    """Our virtual pointer, alive for the whole test."""

    def __init__(self, env: dict[str, str]):
        self.process = subprocess.Popen([os.path.join(harness.build_dir(), "probes", "virtual_pointer"),
                                         str(WIDTH), str(HEIGHT)], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        assert self.process.stdout.readline().strip() == "ready"

    def send(self, command: str) -> None:
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        assert self.process.stdout.readline().strip() == "ok", command

    def close(self) -> None:
        self.process.stdin.close()
        self.process.wait(timeout=harness.DEADLINE)
        self.process.stdout.close()


class SwayLensTest(unittest.TestCase):
    def setUp(self):
        stack = contextlib.ExitStack()
        self.addCleanup(stack.close)
        session = stack.enter_context(harness.sway_headless(WIDTH, HEIGHT))
        self.tmp = stack.enter_context(tempfile.TemporaryDirectory(prefix="tessivar-sway-"))
        os.chmod(self.tmp, 0o755)
        self.sock = harness.sway_socket(session)
        self.env = {"PATH": "/usr/bin:/bin", "TMPDIR": self.tmp, "XDG_RUNTIME_DIR": self.tmp, "HOME": self.tmp,
                    "XDG_SESSION_TYPE": "wayland", "SWAYSOCK": self.sock,
                    "WAYLAND_DISPLAY": os.path.join(session.runtime_dir, session.wayland_display),
                    "DBUS_SESSION_BUS_ADDRESS": stack.enter_context(harness.session_bus())}
        # The headless cursor is drawn into every capture: hidden once the pointer rests.
        self.sway("seat * hide_cursor 100")
        self.pointer = Pointer(self.env)
        self.addCleanup(self.pointer.close)

    def sway(self, command: str) -> None:
        subprocess.run(["swaymsg", "-s", self.sock, command], check=True, capture_output=True)

    def wallpaper(self, seed: int, output: str = "HEADLESS-1", size=(WIDTH, HEIGHT)) -> harness.Png:
        """Shows test pattern ``seed`` as the background of ``output``; it once it shows."""
        path = os.path.join(self.tmp, f"wallpaper-{output}-{seed}.png")
        _, _, rgb = harness.test_pattern(*size, seed)
        write_png(path, *size, rgb)
        os.chmod(path, 0o644)
        self.sway(f"output {output} bg {path} stretch")
        expected = harness.read_png(path)
        harness.wait_until(lambda: self.grab(output).pixel(5, 5) == expected.pixel(5, 5),
                           message=f"wallpaper {seed} on {output}")
        return expected

    def grab(self, output: str = "HEADLESS-1") -> harness.Png:
        """What ``output`` shows, through screencopy."""
        path = os.path.join(self.tmp, "grab.png")
        subprocess.run(["grim", "-o", output, path], env=self.env, check=True)
        return harness.read_png(path)

    def lens_place(self, cursor) -> tuple[int, int, int, int]:
        x = min(max(cursor[0] - LENS[0] // 2, 0), WIDTH - LENS[0])
        y = min(max(cursor[1] - LENS[1] // 2, 0), HEIGHT - LENS[1])
        return x, y, *LENS

    def shows(self, picture: harness.Png, cursor, zoom: float, wallpaper: harness.Png,
              output: str = "HEADLESS-1") -> bool:
        """The lens, found where ``output`` differs from ``wallpaper``, is
        ``zoom`` times its size and shows ``picture`` magnified about ``cursor``
        (coordinates on that output)."""
        grab = self.grab(output)
        rect = lens_rect(grab, wallpaper)
        if not rect or (rect[2], rect[3]) != (round(LENS[0] * zoom), round(LENS[1] * zoom)):
            return False
        # Only the points whose picture lies on the output: a lens at its edge shows beyond it.
        points = [(x, y) for x, y in grid(*rect[2:])
                  if 1 <= cursor[0] + (x + 0.5 - rect[2] / 2) / zoom < picture.width - 1
                  and 1 <= cursor[1] + (y + 0.5 - rect[3] / 2) / zoom < picture.height - 1]
        return bool(points) and not unmagnified(grab, picture, rect, cursor, zoom, points)

    def wait_shows(self, picture, cursor, zoom, wallpaper, message, output="HEADLESS-1"):
        harness.wait_until(lambda: self.shows(picture, cursor, zoom, wallpaper, output), message=message)

    def toggle(self) -> subprocess.CompletedProcess:
        return subprocess.run([os.path.join(harness.build_dir(), "tessivar"), "--toggle"], env=self.env,
                              capture_output=True, text=True, timeout=harness.DEADLINE)

    def lens_drawn(self, wallpaper: harness.Png, cursor, output: str = "HEADLESS-1") -> bool:
        """Something other than the wallpaper shows where the lens belongs (its ring)."""
        return bool(differing_pixels(self.grab(output), wallpaper, self.lens_place(cursor)))

    def toggle_on(self, wallpaper: harness.Png, cursor, output: str = "HEADLESS-1") -> None:
        """A toggle acts once the page has registered its hotkey, and none
        comes before: asked again until the lens shows."""
        def toggled_on():
            if self.toggle().returncode != 0:  # not running yet
                return False
            with contextlib.suppress(TimeoutError):
                return harness.wait_until(lambda: self.lens_drawn(wallpaper, cursor, output), timeout=5)
        harness.wait_until(toggled_on, message="the lens shown by tessivar --toggle")

    def test_the_lens_story_on_sway(self):
        old = self.wallpaper(0)
        cursor = (500, 400)
        self.pointer.send(f"move {cursor[0]} {cursor[1]}")
        with shell.Program([os.path.join(harness.build_dir(), "tessivar")], self.env):
            self.toggle_on(old, cursor)
            # At the pointer, the picture taken at the toggle, pixel for pixel.
            new = self.wallpaper(1)
            self.wait_shows(old, cursor, 1.0, new, "the lens at the pointer at zoom 1")

            cursor = (900, 300)
            self.pointer.send(f"move {cursor[0]} {cursor[1]}")
            self.wait_shows(old, cursor, 1.0, new, "the lens following the pointer")

            # sway gives a resting pointer to the surface that came under it
            # only at its next motion, as a hand on the mouse makes at once.
            self.pointer.send(f"move {cursor[0]} {cursor[1]}")
            for _ in range(20):
                self.pointer.send("wheel -1")

            # Notches that reach a catcher while the lens is still settling
            # at its new place are lost; a hand keeps turning the wheel.
            def at_top_zoom():
                if self.shows(old, cursor, TOP_ZOOM, new):
                    return True
                self.pointer.send(f"move {cursor[0]} {cursor[1]}")
                self.pointer.send("wheel -1")
                return False
            harness.wait_until(at_top_zoom, message="the top zoom")

            # A click freezes the lens. A frame requested before the click may
            # still take one step, then none: the pointer moves, the lens stays.
            # Both moves stay over the lens, so the cursor sway draws into the
            # picture never widens the lens's outline.
            self.pointer.send("click")
            self.pointer.send(f"move {cursor[0] - 50} {cursor[1] + 20}")
            last = [None]
            def settled():
                rect, last[0] = lens_rect(self.grab(), new), lens_rect(self.grab(), new)
                return rect if rect == last[0] else None
            frozen = harness.wait_until(settled, message="the frozen lens settled")
            self.pointer.send(f"move {cursor[0] - 40} {cursor[1] + 30}")
            deadline = time.monotonic() + 1.0
            while time.monotonic() < deadline:
                self.assertEqual(lens_rect(self.grab(), new), frozen, "the frozen lens moved")

            done = self.toggle()
            self.assertEqual(done.returncode, 0, done.stderr)
            harness.wait_until(lambda: not differing_pixels(self.grab(), new, (0, 0, WIDTH, HEIGHT)),
                               message="the lens hidden")

    def test_on_two_outputs_the_lens_stays_on_the_one_under_the_pointer(self):
        self.sway("create_output")
        self.sway("output HEADLESS-2 resolution 1280x720 position 1600 0")
        self.pointer.send(f"layout {WIDTH + 1280} {HEIGHT}")
        second = (1280, 720)
        old = self.wallpaper(0, "HEADLESS-2", second)
        # Near the second output's bottom-right corner: the lens stands on its edges.
        cursor = (1260, 700)
        self.pointer.send(f"move {WIDTH + cursor[0]} {cursor[1]}")
        with shell.Program([os.path.join(harness.build_dir(), "tessivar")], self.env):
            self.toggle_on(old, (second[0] - LENS[0] // 2, second[1] - LENS[1] // 2), "HEADLESS-2")
            new = self.wallpaper(1, "HEADLESS-2", second)
            self.wait_shows(old, cursor, 1.0, new, "the lens on the second output", "HEADLESS-2")
            self.assertEqual(lens_rect(self.grab("HEADLESS-2"), new),
                             (second[0] - LENS[0], second[1] - LENS[1], *LENS))


if __name__ == "__main__":
    unittest.main()
