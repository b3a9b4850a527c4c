"""A long session keeps its memory: the whole program, driven with real keys,
leaves its web process's memory where it was through hold cycles and through
toggles that each load a fresh picture.

Memory here is the web processes' own memory (``own_kib``): their private
memory without the libraries' pages, which count as private only while no
other program on the machine maps them. The
wallpapers are noise, so every screenshot is a large PNG and a web process
that keeps pictures shows it within a few dozen presses.
"""

import os
import random
import unittest

import harness
from harness import shell
from harness.lens import Lens, x
from harness.processes import settled_own_mib

# The first hold cycles fill what the web view keeps on purpose while the lens
# is shown (its memory cache of pictures no longer shown, a few of them).
WARMUP_CYCLES = 15
MEASURED_CYCLES = 30
# About 3 MiB of PNG per cycle: a web process that keeps one picture a cycle
# grows by about 90 MiB over the measured cycles, one that keeps none by a
# few MiB of allocator noise.
HOLD_LIMIT_MIB = 30
TOGGLES = 12
# A web view that keeps the pictures no longer shown (its memory cache's
# share, 24 MB of files) grows by about twice this; one that keeps none stays
# put, or moves by the one decoded picture it may keep for the page that
# shows it (4 MiB at this size: at 4K that alone would be 32 MiB and hide the
# difference).
TOGGLE_LIMIT_MIB = 12


def noise(width, height, seed):
    return random.Random(seed).randbytes(width * height * 3)


def _answered(question):
    """The X tools' answer; False while they fail, as xwininfo does on a
    window whose frame the window manager is taking away."""
    try:
        return question()
    except RuntimeError:
        return False


class Session:
    """The program on a desktop, its lens window and its screenshot file."""

    def __init__(self, desktop, program):
        self.env, self.program = desktop.env, program
        self.screenshot = os.path.join(desktop.tmp, "screenshot.png")
        self.lens = Lens(desktop)
        self.lens.wait_page_sized()  # the page registers the hotkey before it sizes the window

    def stamp(self):
        info = os.stat(self.screenshot)
        return info.st_ino, info.st_mtime_ns

    def withdrawn(self):
        # Mapped again before the window manager has withdrawn it, the window
        # would stay unmapped (openbox drops the request).
        return "Normal" not in x(self.env, "xprop", "-id", self.lens.id, "WM_STATE")

    def toggle_on(self):
        x(self.env, "xdotool", "key", "ctrl+alt+a")
        harness.wait_until(lambda: _answered(lambda: self.lens.viewable() and self.lens.focused()),
                           message="the lens to show and take the focus")

    def toggle_off(self):
        x(self.env, "xdotool", "key", "ctrl+alt+a")
        harness.wait_until(lambda: _answered(lambda: not self.lens.viewable() and self.withdrawn()),
                           message="the lens to hide")

    def web_mib(self):
        if self.program.process.poll() is not None:
            raise AssertionError(f"the program ended with {self.program.process.returncode}")
        return settled_own_mib(self.program.process.pid)


class MemoryTest(unittest.TestCase):
    def test_hold_cycles_leave_the_web_process_as_it_was(self):
        width, height = 1280, 800
        with shell.desktop(width, height, window_manager=True, compositor=True, wallpaper=1) as desktop:
            x(desktop.env, "xset", "r", "off")  # a held key is one press
            harness.paint_root(desktop.display, width, height, noise(width, height, 20))
            harness.move_pointer(desktop.display, 640, 400)
            with desktop.program() as program:
                session = Session(desktop, program)
                session.toggle_on()
                # Settled first: a hold right after the window shows, while
                # its picture is still on its way, has been seen to leave the
                # hold combination dead.
                session.lens.settled_grab()
                # A hold press does nothing while the lens is active; its
                # release leaves it shown and inactive, where cycles start.
                x(desktop.env, "xdotool", "keydown", "shift", "keydown", "ctrl", "keydown", "a")
                x(desktop.env, "xdotool", "keyup", "a", "keyup", "ctrl", "keyup", "shift")

                def cycle(number):
                    before = session.stamp()
                    x(desktop.env, "xdotool", "mousemove", str(600 + number % 80), str(380 + number % 40))
                    x(desktop.env, "xdotool", "keydown", "shift", "keydown", "ctrl", "keydown", "a")
                    harness.wait_until(lambda: session.stamp() != before,
                                       message=f"the capture of hold cycle {number}")
                    # Released the moment the fresh picture is written.
                    x(desktop.env, "xdotool", "keyup", "a", "keyup", "ctrl", "keyup", "shift")

                for number in range(WARMUP_CYCLES):
                    cycle(number)
                before = session.web_mib()
                for number in range(WARMUP_CYCLES, WARMUP_CYCLES + MEASURED_CYCLES):
                    cycle(number)
                after = session.web_mib()
                self.assertLess(after - before, HOLD_LIMIT_MIB,
                                f"web processes {before:.1f} -> {after:.1f} MiB over {MEASURED_CYCLES} hold cycles")

    def test_toggles_with_a_fresh_picture_each_leave_the_web_process_as_it_was(self):
        width, height = 1280, 800
        with shell.desktop(width, height, window_manager=True, compositor=True, wallpaper=1) as desktop:
            harness.move_pointer(desktop.display, 640, 400)
            with desktop.program() as program:
                session = Session(desktop, program)
                sizes = []
                for number in range(1, TOGGLES + 1):
                    harness.paint_root(desktop.display, width, height, noise(width, height, number))
                    before = session.stamp()
                    session.toggle_on()
                    self.assertNotEqual(session.stamp(), before, f"toggle {number} captured nothing")
                    session.toggle_off()
                    if number in (1, TOGGLES):
                        sizes.append(session.web_mib())
                first, last = sizes
                self.assertLess(last - first, TOGGLE_LIMIT_MIB,
                                f"web processes {first:.1f} MiB after the first toggle, {last:.1f} after {TOGGLES}")

if __name__ == "__main__":
    unittest.main()
