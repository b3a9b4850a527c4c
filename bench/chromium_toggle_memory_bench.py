#!/usr/bin/env python3
"""Toggle memory on Chromium, the Windows web view's engine: the built page in
headless Chromium over the real core handlers (tests/chromium), each toggle
answered with a fresh 4K picture. Two browsers side by side, toggled in turn:
one whose renderer is told to release memory when the host hides the window
(as the Windows host lowers the runtime's memory usage target; a critical
memory-pressure signal stands in for it), one that is not. For each: PSS of
the renderer settled with the lens hidden after each toggle (goal: after the
last within +10 % of after the first), and hotkey answer -> fresh picture
painted (page clock, the Chromium benchmark's measure).

WebKitGTK's figure for the same goal comes from bench/toggle_memory_bench.py.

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
from chromium_bench import TIMING_SCRIPT  # noqa: E402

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


def toggle(page: ChromiumPage, width: int, height: int, number: int) -> tuple[float, float]:
    """One toggle on with a fresh picture and off again: the painted delay,
    ms, and the renderer's PSS once hidden, MiB."""
    page.picture(width, height, seed=number)
    page.press_hotkey()
    page.wait_until(lambda: page.evaluate("window.__painted.length") >= number, "the fresh picture")
    answered, shown = page.evaluate("[window.__answered.at(-1), window.__painted.at(-1)]")
    page.press_hotkey()
    page.wait_until(lambda: not page.visible(), "the lens to hide")
    page.settle(1.0)
    return shown - answered, renderer_pss_mib(page.browser.pid)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--toggles", type=int, default=24)
    parser.add_argument("--size", default="3840x2160")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    print(" ".join(["/usr/bin/python3 bench/chromium_toggle_memory_bench.py", *sys.argv[1:]]), flush=True)

    names = ("released when hidden", "kept")
    with ChromiumPage(monitor=(width, height)) as low, \
            ChromiumPage(monitor=(width, height), low_memory_when_hidden=False) as kept:
        pages = dict(zip(names, (low, kept)))
        painted = {name: [] for name in names}
        sizes = {name: [] for name in names}
        for page in pages.values():
            page.evaluate(TIMING_SCRIPT)
        for number in range(1, args.toggles + 1):
            for name, page in pages.items():
                delay, pss = toggle(page, width, height, number)
                painted[name].append(delay)
                sizes[name].append(pss)
            print(f"  after toggle {number}: renderer PSS " +
                  ", ".join(f"{name} {sizes[name][-1]:.1f} MiB" for name in names), flush=True)

    rows = []
    for name in names:
        first, last = sizes[name][0], sizes[name][-1]
        growth = (last - first) / first
        rows.append([name, f"{first:.1f}", f"{last:.1f}", f"{100 * growth:+.1f} %",
                     "met" if growth <= GOAL_GROWTH else "NOT met", f"{benchlib.median(painted[name]):.1f}"])
    print(f"\n{width}x{height}, {args.toggles} toggles; goal: growth within {100 * GOAL_GROWTH:+.0f} %")
    print(benchlib.table(["renderer memory", "PSS after 1 MiB", f"after {args.toggles} MiB", "growth", "goal",
                          "painted ms, median"], rows))
    ratio = benchlib.median(painted[names[0]]) / benchlib.median(painted[names[1]])
    print(f"hotkey answer -> fresh picture painted, released / kept: {ratio:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
