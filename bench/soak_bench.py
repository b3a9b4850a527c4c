#!/usr/bin/env python3
"""Soak benchmark: the real program on a private desktop (Xvfb, openbox,
xcompmgr, session bus) with a realistic wallpaper, driven for a long time
while the pointer keeps moving.

  1. Warm-up: a few toggles, so that first-use costs (decoders, caches) are
     paid before the baseline.
  2. TOGGLES presses of Ctrl+Alt+A through XTEST; each is timed from the key
     press to the lens window's MapNotify or UnmapNotify.
  3. With the lens shown and focused, HOLDS cycles of the hold combination:
     Shift+Ctrl+A down until a fresh screenshot file appears, then up.
  All the while a second XTEST client moves the pointer round a circle at
  MOVE_HZ, so the lens follows it between presses.

Reported side by side: RSS and PSS of build/tessivar and of its web
processes at start, after the warm-up (the baseline), after the toggles and
at the end (after the holds), with the growth over the baseline, so the
slope shows also every 500 toggles and every 100 hold cycles (goal: web and
total PSS end within +5 % of the warm-up); crashes (the host ending, a web
process replaced; goal: 0); missed presses (no effect within 5 s); toggle
latency (median, p99, slowest) and hold-cycle latency.

    /usr/bin/python3 bench/soak_bench.py [--toggles 2000] [--holds 500] [--quick]
        [--size 1920x1080] [--move-hz 60] [--warmup 20]
"""

from __future__ import annotations

import argparse
import math
import os
import sys
import tempfile
import threading
import time

import benchlib
from benchlib import harness
from lens_bench import Lens, Probe

# A press with no effect by then counts as missed.
PRESS_TIMEOUT_MS = 5000
# A program that runs for days ends the soak this close to its warm-up.
GOAL_GROWTH = 0.05


def memory(host_pid: int) -> dict[str, tuple[int, int]]:
    """(RSS, PSS) in KiB of the host and of its descendants together."""
    tree = benchlib.process_tree(host_pid)
    groups = {"host": tree[:1], "web": tree[1:]}
    result = {name: (sum(benchlib.rss_kib(p) for p in pids), sum(benchlib.pss_kib(p) for p in pids))
              for name, pids in groups.items()}
    result["total"] = (result["host"][0] + result["web"][0], result["host"][1] + result["web"][1])
    return result


def settled_memory(host_pid: int) -> dict[str, tuple[int, int]]:
    benchlib.settled_pss(host_pid)
    return memory(host_pid)


class Mover(threading.Thread):
    """Moves the pointer round a circle through its own XTEST client."""

    def __init__(self, env, centre: tuple[int, int], radius: int, hz: float):
        super().__init__(daemon=True)
        self.probe = Probe(env)
        self.centre, self.radius, self.period = centre, radius, 1.0 / hz
        self.stopping = threading.Event()
        self.moves = 0

    def run(self) -> None:
        start = time.monotonic()
        while not self.stopping.is_set():
            angle = 2 * math.pi * (time.monotonic() - start) / 8.0  # one turn every 8 s
            self.probe.ask("move", int(self.centre[0] + self.radius * math.cos(angle)),
                           int(self.centre[1] + self.radius * math.sin(angle)))
            self.moves += 1
            self.stopping.wait(self.period)  # pacing of the moves

    def stop(self) -> None:
        self.stopping.set()
        self.join()
        self.probe.close()


class Soak:
    def __init__(self, desktop, program, probe: Probe):
        self.desktop, self.program, self.probe = desktop, program, probe
        self.lens = Lens(desktop, probe, program.process.pid)
        self.shown = False
        self.missed_toggles = 0
        self.missed_holds = 0
        self.holds_unfocused = 0  # of the missed ones, those without the focus
        self.web_pids: set[int] = set(benchlib.process_tree(program.process.pid)[1:])
        self.first_web_pids = len(self.web_pids)
        self.screenshot = os.path.join(desktop.tmp, "screenshot.png")

    def alive(self) -> None:
        if self.program.process.poll() is not None:
            raise RuntimeError(f"build/tessivar ended with {self.program.process.returncode}: "
                               f"{self.program.stderr.strip()}")
        self.web_pids.update(benchlib.process_tree(self.program.process.pid)[1:])

    def toggle(self) -> float:
        """One press; ms until the window was mapped or unmapped."""
        words = self.probe.ask("press", self.lens.id, PRESS_TIMEOUT_MS).split()
        expected = "UNMAP" if self.shown else "MAP"
        if words[2] != expected:
            # No change within the timeout (or the window was replaced):
            # counted, then settled by the map state.
            self.missed_toggles += 1
            self.alive()
            state = self.lens.info()["Map State"]
            self.shown = state == "IsViewable"
            return float("nan")
        self.shown = not self.shown
        if not self.shown:
            # Mapping the window again before the window manager has finished
            # withdrawing it loses the map (openbox drops the request): a race
            # no hand can reach, so the next press waits it out.
            harness.wait_until(self.withdrawn, message="the window manager to withdraw the lens")
        return float(words[1])

    def focused(self) -> bool:
        return benchlib.x(self.desktop.env, "xdotool", "getwindowfocus").strip() == str(self.lens.id)

    def withdrawn(self) -> bool:
        return "Normal" not in benchlib.x(self.desktop.env, "xprop", "-id", str(self.lens.id), "WM_STATE")

    def reactivate(self) -> None:
        """After a hold's release the lens is shown but inactive; Ctrl+Alt+A
        makes it active again with a fresh capture, without a map change."""
        for _ in range(5):
            before = self.stamp()
            self.probe.ask("key")
            try:
                harness.wait_until(lambda: self.stamp() != before, PRESS_TIMEOUT_MS / 1000,
                                   "the capture of the reactivation")
                return
            except TimeoutError:
                # Counted with the toggles, then pressed again.
                self.missed_toggles += 1
                self.alive()
        raise RuntimeError("five presses of Ctrl+Alt+A in a row did not reactivate the lens")

    def ensure(self, shown: bool) -> None:
        """Presses until the lens is shown or hidden (a missed press is counted)."""
        for _ in range(5):
            if self.shown == shown:
                break
            self.toggle()
        self.lens.wait_shown(shown)

    def stamp(self) -> tuple[int, int]:
        info = os.stat(self.screenshot)
        return info.st_ino, info.st_mtime_ns

    def hold(self) -> float:
        """One hold cycle; ms from the press to the fresh screenshot."""
        before = self.stamp()
        pressed = time.monotonic()
        self.probe.ask("chord", "down")
        try:
            harness.wait_until(lambda: self.stamp() != before, PRESS_TIMEOUT_MS / 1000, "a fresh capture")
            took = (time.monotonic() - pressed) * 1000
        except TimeoutError:
            self.missed_holds += 1
            if not self.focused():
                self.holds_unfocused += 1
            took = float("nan")
        self.probe.ask("chord", "up")
        return took


def stats(values: list[float]) -> str:
    seen = [v for v in values if not math.isnan(v)]
    if not seen:
        return "-"
    return (f"median {benchlib.median(seen):.1f} ms, p99 {benchlib.percentile(seen, 0.99):.1f} ms, "
            f"slowest {max(seen):.1f} ms (#{values.index(max(seen)) + 1} of {len(values)})")


def growth(before: int, after: int) -> str:
    return f"{100.0 * (after - before) / before:+.1f} %" if before else "-"


def slope(pid: int, baseline: dict[str, tuple[int, int]]) -> str:
    """Web and total PSS now, and their growth over the warm-up."""
    now = memory(pid)
    return ", ".join(f"{group} PSS {now[group][1] / 1024:.1f} MiB ({growth(baseline[group][1], now[group][1])})"
                     for group in ("web", "total"))


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--toggles", type=int, default=2000)
    parser.add_argument("--holds", type=int, default=500)
    parser.add_argument("--warmup", type=int, default=20)
    parser.add_argument("--size", default="1920x1080")
    parser.add_argument("--move-hz", type=float, default=60.0)
    parser.add_argument("--quick", action="store_true", help="100 toggles and 25 holds")
    args = parser.parse_args()
    if args.quick:
        args.toggles, args.holds, args.warmup = 100, 25, 6
    width, height = (int(v) for v in args.size.split("x"))
    command = " ".join(["/usr/bin/python3 bench/soak_bench.py", *sys.argv[1:]])
    print(f"{command}\n{args.size}, {args.toggles} toggles, {args.holds} hold cycles, "
          f"pointer moving at {args.move_hz:g} Hz", flush=True)

    with tempfile.TemporaryDirectory(prefix="tessivar-soak-") as work:
        picture = benchlib.desktop_picture(width, height, work)
        with benchlib.desktop(width, height, picture) as desktop:
            centre = (width // 2, height // 2)
            harness.move_pointer(desktop.display, *centre)
            probe = Probe(desktop.env)
            with desktop.program() as program:
                started = time.monotonic()
                soak = Soak(desktop, program, probe)
                pid = program.process.pid
                at_start = settled_memory(pid)

                mover = Mover(desktop.env, centre, min(width, height) // 4, args.move_hz)
                mover.start()
                try:
                    for _ in range(args.warmup):
                        soak.toggle()
                    soak.ensure(False)
                    baseline = settled_memory(pid)

                    toggles = []
                    for i in range(args.toggles):
                        toggles.append(soak.toggle())
                        if (i + 1) % 500 == 0:
                            soak.alive()
                            print(f"  {i + 1} toggles: {slope(pid, baseline)}", flush=True)

                    soak.ensure(False)
                    after_toggles = settled_memory(pid)
                    soak.ensure(True)
                    harness.wait_until(soak.focused, message="the lens to take the focus")
                    # A hold press does nothing while the lens is active, as
                    # it is after a toggle; its release leaves the lens shown,
                    # empty and inactive, where every hold cycle starts.
                    soak.probe.ask("chord", "down")
                    soak.probe.ask("chord", "up")
                    holds = []
                    for i in range(args.holds):
                        holds.append(soak.hold())
                        if (i + 1) % 100 == 0:
                            soak.alive()
                            print(f"  {i + 1} hold cycles: {slope(pid, baseline)}", flush=True)
                    if args.holds:
                        soak.reactivate()
                    soak.ensure(False)
                finally:
                    mover.stop()
                soak.alive()
                at_end = settled_memory(pid)
                elapsed = time.monotonic() - started
                probe.close()

    # Helper processes that appeared after start replaced one that ended.
    replaced = len(soak.web_pids) - soak.first_web_pids
    rows = []
    for group in ("host", "web", "total"):
        for index, kind in ((0, "RSS"), (1, "PSS")):
            rows.append([f"{group} {kind}", *(f"{m[group][index] / 1024:.1f}" for m in
                                              (at_start, baseline, after_toggles, at_end)),
                         growth(baseline[group][index], after_toggles[group][index]),
                         growth(baseline[group][index], at_end[group][index])])
    print()
    print(benchlib.table(["MiB", "start", "warm-up", "toggles", "end (holds)", "growth: toggles", "growth: end"],
                         rows))
    print()
    ends = {group: (at_end[group][1] - baseline[group][1]) / baseline[group][1] for group in ("web", "total")}
    print(f"goal: web and total PSS end within {100 * GOAL_GROWTH:+.0f} % of the warm-up: "
          f"{'met' if all(g <= GOAL_GROWTH for g in ends.values()) else 'NOT met'} "
          f"(web {100 * ends['web']:+.1f} %, total {100 * ends['total']:+.1f} %)")
    print(f"toggles: {stats(toggles)}")
    print(f"hold cycles (press to fresh capture): {stats(holds)}")
    print(f"missed toggles: {soak.missed_toggles}; missed hold presses: {soak.missed_holds} ({soak.holds_unfocused} without the focus); host crashes: 0; "
          f"web processes replaced: {replaced}; "
          f"lens window replaced: {soak.lens.replaced}; pointer moves: {mover.moves}; wall time {elapsed:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
