"""A long session keeps its memory: hold cycles of the whole program, driven
with real keys, leave the web process's memory where it was.

The wallpaper is noise, so every screenshot is a large PNG and a web process
that keeps a picture per cycle shows it within a few dozen cycles.
"""

import os
import random
import subprocess
import time
import unittest

import harness
from harness import shell

WIDTH, HEIGHT = 1280, 800
# The first cycles fill what the web view keeps on purpose (its memory cache
# of pictures no longer shown, a few of them); the measured ones come after.
WARMUP_CYCLES = 15
MEASURED_CYCLES = 30
# About 3 MiB of PNG per cycle: a web process that keeps one picture a cycle
# grows by about 90 MiB over the measured cycles, one that keeps none by a
# few MiB of allocator noise.
LIMIT_MIB = 30


def x(env, *argv):
    return subprocess.run(argv, env=env, check=True, capture_output=True, text=True).stdout


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], list(children.get(pid, []))
    while todo:
        current = todo.pop()
        found.append(current)
        todo.extend(children.get(current, []))
    return found


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            return next(int(line.split()[1]) for line in f if line.startswith("Pss:"))
    except (OSError, StopIteration):
        return 0


def settled_web_pss_mib(host_pid):
    """The web view's processes' PSS once two samples a second apart agree
    within 1 MiB (freed memory goes back to the system in steps)."""
    previous = [None]

    def settled():
        current = sum(pss_kib(pid) for pid in descendants(host_pid)) / 1024
        agreed = previous[0] is not None and abs(current - previous[0]) <= 1
        previous[0] = current
        if not agreed:
            time.sleep(1)  # the sampling interval
        return current if agreed else None
    return harness.wait_until(settled, message="the web process's memory to settle")


class HoldMemoryTest(unittest.TestCase):
    def test_hold_cycles_leave_the_web_process_as_it_was(self):
        with shell.desktop(WIDTH, HEIGHT, window_manager=True, compositor=True, wallpaper=1) as desktop:
            env = desktop.env
            x(env, "xset", "r", "off")  # a held key is one press
            noise = random.Random(20).randbytes(WIDTH * HEIGHT * 3)
            harness.paint_root(desktop.display, WIDTH, HEIGHT, noise)
            harness.move_pointer(desktop.display, 640, 400)
            screenshot = os.path.join(desktop.tmp, "screenshot.png")

            with desktop.program() as program:
                def lens():
                    """The lens window, once the page has sized it (after registering the hotkey)."""
                    found = subprocess.run(["xdotool", "search", "--name", "^Tessivar$"], env=env,
                                           capture_output=True, text=True).stdout.split()
                    return next((window for window in found
                                 if "Width: 256" in x(env, "xwininfo", "-id", window)), None)

                def stamp():
                    info = os.stat(screenshot)
                    return info.st_ino, info.st_mtime_ns

                window = harness.wait_until(lens, message="the lens window sized by the page")

                def shown():
                    return "IsViewable" in x(env, "xwininfo", "-id", window)

                def toggled_on():
                    if not shown():
                        x(env, "xdotool", "key", "ctrl+alt+a")
                    try:
                        return harness.wait_until(shown, 5, "the lens to show")
                    except TimeoutError:
                        return False  # pressed before the page had registered the hotkey
                harness.wait_until(toggled_on, message="the hotkey to show the lens")
                harness.wait_until(lambda: x(env, "xdotool", "getwindowfocus").strip() == window,
                                   message="the lens to take the focus")
                # A hold press does nothing while the lens is active; its
                # release leaves it shown and inactive, where cycles start.
                x(env, "xdotool", "keydown", "shift", "keydown", "ctrl", "keydown", "a")
                x(env, "xdotool", "keyup", "a", "keyup", "ctrl", "keyup", "shift")

                def cycle(number):
                    before = stamp()
                    x(env, "xdotool", "mousemove", str(600 + number % 80), str(380 + number % 40))
                    x(env, "xdotool", "keydown", "shift", "keydown", "ctrl", "keydown", "a")
                    harness.wait_until(lambda: stamp() != before, message=f"the capture of hold cycle {number}")
                    x(env, "xdotool", "keyup", "a", "keyup", "ctrl", "keyup", "shift")

                for number in range(WARMUP_CYCLES):
                    cycle(number)
                before = settled_web_pss_mib(program.process.pid)
                for number in range(WARMUP_CYCLES, WARMUP_CYCLES + MEASURED_CYCLES):
                    cycle(number)
                after = settled_web_pss_mib(program.process.pid)
                self.assertIsNone(program.process.poll(), "the program ended")
                self.assertLess(after - before, LIMIT_MIB,
                                f"web process PSS {before:.1f} -> {after:.1f} MiB over {MEASURED_CYCLES} hold cycles")


if __name__ == "__main__":
    unittest.main()
