#!/usr/bin/env python3
"""Toggle memory benchmark: the real program on a private 3840x2160 desktop
(Xvfb, openbox, xcompmgr, session bus) whose realistic wallpaper changes
before every toggle, so each Ctrl+Alt+A (through XTEST) loads a fresh 4K
picture. PSS of the web processes and of the whole tree, settled with the lens
hidden, after the first toggle on and off and after each further one, up to
TOGGLES (goal: after the last within +10 % of after the first); the web
processes' private memory (USS) beside it, which other programs sharing the
libraries cannot move.

    /usr/bin/python3 bench/toggle_memory_bench.py [--toggles 24] [--size 3840x2160]
"""

from __future__ import annotations

import argparse
import sys
import tempfile

import benchlib
from benchlib import harness
from lens_bench import Probe
from soak_bench import Soak, memory

GOAL_GROWTH = 0.10


def uss_kib(pid: int) -> int:
    """Memory of ``pid`` alone (private pages), KiB: unlike PSS, it does not
    move when other programs map the same libraries."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            return sum(int(line.split()[1]) for line in f if line.startswith(("Private_Clean:", "Private_Dirty:")))
    except OSError:
        return 0


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--toggles", type=int, default=24)
    parser.add_argument("--size", default="3840x2160")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    print(" ".join(["/usr/bin/python3 bench/toggle_memory_bench.py", *sys.argv[1:]]), flush=True)

    with tempfile.TemporaryDirectory(prefix="tessivar-toggle-memory-") as work:
        pictures = [benchlib.desktop_picture(width, height, work, mirrored=m) for m in (False, True)]
        with benchlib.desktop(width, height, pictures[0]) as desktop:
            harness.move_pointer(desktop.display, width // 2, height // 2)
            probe = Probe(desktop.env)
            with desktop.program() as program:
                soak = Soak(desktop, program, probe)
                pid = program.process.pid
                rows = []
                for number in range(1, args.toggles + 1):
                    desktop.wallpaper(pictures[number % 2])
                    soak.ensure(True)
                    soak.ensure(False)
                    benchlib.settled_pss(pid)
                    now = memory(pid)
                    now["web USS"] = (0, sum(uss_kib(p) for p in benchlib.process_tree(pid)[1:]))
                    rows.append(now)
                    print(f"  after toggle {number}: web PSS {now['web'][1] / 1024:.1f} MiB, "
                          f"total PSS {now['total'][1] / 1024:.1f} MiB, web USS {now['web USS'][1] / 1024:.1f} MiB",
                          flush=True)
                soak.alive()
                probe.close()

    first, last = rows[0], rows[-1]
    growth = {group: (last[group][1] - first[group][1]) / first[group][1] for group in ("web", "total", "web USS")}
    print()
    print(benchlib.table(["MiB", "after 1", f"after {len(rows)}", "growth"],
                         [[group, f"{first[group][1] / 1024:.1f}", f"{last[group][1] / 1024:.1f}",
                           f"{100 * growth[group]:+.1f} %"] for group in ("web", "total", "web USS")]))
    print(f"goal: web PSS after {len(rows)} toggles within {100 * GOAL_GROWTH:+.0f} % of after the first: "
          f"{'met' if growth['web'] <= GOAL_GROWTH else 'NOT met'}; missed toggles: {soak.missed_toggles}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
