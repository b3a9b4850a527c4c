#!/usr/bin/env python3
"""Toggle memory on Chromium, the Windows web view's engine: the built page in
headless Chromium over the real core handlers (tests/chromium), each toggle
answered with a fresh 4K picture. PSS of the renderer settled with the lens
hidden after each toggle (goal: after the last within +10 % of after the
first), then after a moderate and a critical memory-pressure signal.

    /usr/bin/python3 bench/chromium_toggle_memory_bench.py [--toggles 24] [--size 3840x2160]
"""

from __future__ import annotations

import argparse
import os
import sys

import benchlib
from benchlib import TOP

sys.path.insert(0, os.path.join(TOP, "tests", "chromium"))
from chromium_page import ChromiumPage  # noqa: E402

GOAL_GROWTH = 0.10


def renderer_pss_mib(browser: int) -> float:
    total = 0
    for pid in benchlib.process_tree(browser)[1:]:
        try:
            with open(f"/proc/{pid}/cmdline") as f:
                renderer = "--type=renderer" in f.read()
        except OSError:
            continue
        if renderer:
            total += benchlib.pss_kib(pid)
    return total / 1024


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--toggles", type=int, default=24)
    parser.add_argument("--size", default="3840x2160")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    print(" ".join(["/usr/bin/python3 bench/chromium_toggle_memory_bench.py", *sys.argv[1:]]), flush=True)

    with ChromiumPage(monitor=(width, height)) as page:
        sizes = []
        for number in range(1, args.toggles + 1):
            page.picture(width, height, seed=number)
            page.press_hotkey()
            page.wait_until(page.visible, "the lens to show")
            page.settle(0.5)  # the picture painted
            page.press_hotkey()
            page.wait_until(lambda: not page.visible(), "the lens to hide")
            page.settle(1.0)
            sizes.append(renderer_pss_mib(page.browser.pid))
            print(f"  after toggle {number}: renderer PSS {sizes[-1]:.1f} MiB", flush=True)
        growth = (sizes[-1] - sizes[0]) / sizes[0]
        print(f"renderer PSS after 1 toggle {sizes[0]:.1f} MiB, after {len(sizes)} {sizes[-1]:.1f} MiB "
              f"({100 * growth:+.1f} %); goal {100 * GOAL_GROWTH:+.0f} %: "
              f"{'met' if growth <= GOAL_GROWTH else 'NOT met'}")
        for level in ("moderate", "critical"):
            page.call("Memory.simulatePressureNotification", level=level)
            page.settle(3.0)
            print(f"after a {level} memory-pressure signal: renderer PSS {renderer_pss_mib(page.browser.pid):.1f} MiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
