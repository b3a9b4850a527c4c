"""Shared pieces of the shell, lens and demo benchmarks.

A private desktop whose wallpaper is a realistic picture (openbox, xcompmgr,
a session bus with a StatusNotifier watcher), the program's process tree,
its memory (PSS) and CPU time from /proc, and small statistics helpers.
"""

from __future__ import annotations

import contextlib
import os
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from typing import Iterator

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(TOP, "tests"))
sys.path.insert(0, HERE)

import harness  # noqa: E402
from harness import shell  # noqa: E402
from harness.lens import x  # noqa: E402,F401  (the benchmarks' X tools)
from harness.processes import process_tree  # noqa: E402,F401
import capture_bench  # noqa: E402  (its realistic desktop picture)

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def desktop_picture(width: int, height: int, workdir: str, mirrored: bool = False) -> bytes:
    """A desktop-like RGB picture (sidebar, prose, code, a photo); ``mirrored``
    gives a second one that differs almost everywhere."""
    raw = os.path.join(workdir, f"desktop-{width}x{height}.rgb")
    if not os.path.exists(raw):
        capture_bench.make_screen(raw, width, height, workdir)
    if not mirrored:
        with open(raw, "rb") as f:
            return f.read()
    flopped = os.path.join(workdir, f"desktop-{width}x{height}-mirrored.rgb")
    if not os.path.exists(flopped):
        subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", f"rgb:{raw}", "-flop",
                        f"rgb:{flopped}"], check=True)
    with open(flopped, "rb") as f:
        return f.read()


@dataclass
class Desktop:
    display: str
    env: dict[str, str]
    tmp: str
    width: int
    height: int
    watcher: shell.Program
    server_pid: int
    compositor_pid: int

    def program(self, argv: list[str] | None = None, env: dict[str, str] | None = None) -> shell.Program:
        return shell.Program(argv or [os.path.join(harness.build_dir(), "tessivar")], env or self.env)

    def wallpaper(self, rgb: bytes) -> None:
        """Shows ``rgb`` as the wallpaper (xcompmgr repaints it)."""
        harness.paint_root(self.display, self.width, self.height, rgb)


@contextlib.contextmanager
def desktop(width: int, height: int, wallpaper: bytes | None = None) -> Iterator[Desktop]:
    """Xvfb, a wallpaper, openbox, xcompmgr and a private session bus."""
    with contextlib.ExitStack() as stack:
        server = stack.enter_context(harness.Xvfb(width, height))
        # xcompmgr follows wallpaper changes only if one existed when it started.
        harness.paint_root(server.display, width, height, wallpaper or bytes(width * height * 3))
        bus = stack.enter_context(harness.session_bus())
        tmp = stack.enter_context(tempfile.TemporaryDirectory(prefix="tessivar-bench-"))
        env = harness.x_env(server.display, DBUS_SESSION_BUS_ADDRESS=bus, TMPDIR=tmp, NO_AT_BRIDGE="1",
                            GDK_BACKEND="x11", XDG_RUNTIME_DIR=tmp)
        stack.enter_context(harness.openbox(server.display))
        compositor = stack.enter_context(harness.xcompmgr(server.display))
        x(env, "xset", "r", "off")  # a held key is one press, as in the end-to-end story
        watcher = stack.enter_context(shell.Program(
            [sys.executable, os.path.join(TOP, "tests", "harness", "status_notifier_watcher.py")], env))
        watcher.wait_line("READY")
        yield Desktop(server.display, env, tmp, width, height, watcher, server.pid, compositor.pid)


# --- processes -------------------------------------------------------------

def process_name(pid: int) -> str:
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def _proc_kib(pid: int, name: str, field: str) -> int:
    """A "Field:  N kB" line of /proc/PID/NAME, KiB; 0 for a process that has gone."""
    try:
        with open(f"/proc/{pid}/{name}") as f:
            for line in f:
                if line.startswith(field):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def pss_kib(pid: int) -> int:
    """Proportional set size, KiB; 0 for a process that has gone."""
    return _proc_kib(pid, "smaps_rollup", "Pss:")


def rss_kib(pid: int) -> int:
    """Resident set size, KiB; 0 for a process that has gone."""
    return _proc_kib(pid, "status", "VmRSS:")


def cpu_seconds(pid: int) -> float:
    """utime + stime of ``pid``, seconds."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def thread_counters(pid: int) -> dict[int, tuple[int, int]]:
    """Per thread of ``pid``: context switches so far (each voluntary one is a
    sleep that ended, each involuntary one a preemption) and CPU clock ticks."""
    counters = {}
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return counters
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                switches = sum(int(line.split()[1]) for line in f
                               if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))
            with open(f"/proc/{pid}/task/{task}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            counters[int(task)] = (switches, int(fields[11]) + int(fields[12]))
        except OSError:
            pass
    return counters


def tree_usage(pid: int, seconds: float) -> tuple[float, float]:
    """Percent of one core and wakeups per second of ``pid``'s process tree
    over a ``seconds`` sampling window. Threads that end or start within the
    window count only while both samples see them."""
    def sample() -> dict[int, tuple[int, int]]:
        merged = {}
        for member in process_tree(pid):
            merged.update(thread_counters(member))
        return merged
    before = sample()
    start = time.monotonic()
    time.sleep(seconds)  # the sampling window
    elapsed = time.monotonic() - start
    after = sample()
    both = before.keys() & after.keys()
    woke = sum(after[t][0] - before[t][0] for t in both)
    ticks = sum(after[t][1] - before[t][1] for t in both)
    return 100 * ticks / CLOCK_TICKS / elapsed, woke / elapsed


def tree_pss(pid: int) -> dict[str, int]:
    """PSS per process name (KiB), summed over the tree."""
    result: dict[str, int] = {}
    for member in process_tree(pid):
        name = process_name(member)
        result[name] = result.get(name, 0) + pss_kib(member)
    return result


def pss_by_mapping(pid: int) -> dict[str, int]:
    """PSS (KiB) of one process grouped by what is mapped: a file's base name,
    [heap], [anon], memfd and SysV shared memory names."""
    result: dict[str, int] = {}
    name = "[anon]"
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                fields = line.split()
                if not fields:
                    continue
                if "-" in fields[0] and not fields[0].endswith(":"):
                    path = " ".join(fields[5:]) if len(fields) > 5 else "[anon]"
                    name = os.path.basename(path) if path.startswith("/") else path
                elif fields[0] == "Pss:":
                    result[name] = result.get(name, 0) + int(fields[1])
    except OSError:
        pass
    return result


def settled_pss(pid: int, tolerance_kib: int = 512, interval: float = 1.0,
                timeout: float = 120.0) -> dict[str, int]:
    """The tree's PSS once two samples ``interval`` apart agree within
    ``tolerance_kib`` (a page that has just loaded still grows for a moment)."""
    deadline = time.monotonic() + timeout
    before = tree_pss(pid)
    while True:
        time.sleep(interval)  # a sampling interval, not a synchronisation
        current = tree_pss(pid)
        if abs(sum(current.values()) - sum(before.values())) <= tolerance_kib:
            return current
        if time.monotonic() > deadline:
            raise TimeoutError("the memory did not settle")
        before = current


def cpu(pids: list[int]) -> float:
    """CPU seconds of ``pids`` together."""
    return sum(cpu_seconds(pid) for pid in pids)


def cpu_window(groups: dict[str, list[int]], seconds: float, during=None) -> dict[str, float]:
    """Percent of one core per group over ``seconds`` (or while ``during`` runs)."""
    before = {name: cpu(pids) for name, pids in groups.items()}
    start = time.monotonic()
    result = during() if during else time.sleep(seconds)  # a sampling window
    elapsed = time.monotonic() - start
    usage = {name: 100 * (cpu(pids) - before[name]) / elapsed for name, pids in groups.items()}
    usage["tessivar"] = usage["host"] + usage["web"]
    usage["_result"] = result
    return usage


# --- pictures --------------------------------------------------------------

LEVEL4 = 1.5 ** 4


def magnified(rgb: bytes, width: int, cursor: tuple[int, int], region: tuple[int, int, int, int],
              path: str) -> None:
    """Writes what the region should show (BGRX): the picture magnified by the
    level-4 factor around the cursor, nearest neighbour, as the lens shows it
    once centred on the cursor."""
    rx, ry, rw, rh = region
    out = bytearray(rw * rh * 4)
    columns = [int(cursor[0] + (rx + col + 0.5 - cursor[0]) / LEVEL4) for col in range(rw)]
    for row in range(rh):
        source_y = int(cursor[1] + (ry + row + 0.5 - cursor[1]) / LEVEL4)
        line = source_y * width
        for col, source_x in enumerate(columns):
            at = (line + source_x) * 3
            out[(row * rw + col) * 4:(row * rw + col) * 4 + 3] = rgb[at + 2:at - 1 if at else None:-1]
    with open(path, "wb") as f:
        f.write(out)


# --- statistics ------------------------------------------------------------

def median(values) -> float:
    return statistics.median(values)


def percentile(values, fraction: float) -> float:
    ordered = sorted(values)
    index = min(len(ordered) - 1, max(0, round(fraction * (len(ordered) - 1))))
    return ordered[index]


def table(header: list[str], rows: list[list[str]]) -> str:
    widths = [max(len(str(row[i])) for row in [header, *rows]) for i in range(len(header))]
    lines = ["  ".join(str(cell).rjust(widths[i]) if i else str(cell).ljust(widths[i])
                       for i, cell in enumerate(row)) for row in [header, *rows]]
    lines.insert(1, "  ".join("-" * w for w in widths))
    return "\n".join(lines)
