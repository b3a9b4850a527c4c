"""The program's processes as /proc shows them: whether one still runs, its
descendants (the web view's helper processes), its web processes."""

from __future__ import annotations

import os
import time

import harness


def _stat_fields(pid: int) -> list[str] | None:
    """The fields of /proc/PID/stat after the command name; None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None


def alive(pid: int) -> bool:
    """Whether ``pid`` runs: it exists and is no zombie."""
    fields = _stat_fields(pid)
    return fields is not None and fields[0] != "Z"


def _children() -> dict[int, list[int]]:
    children: dict[int, list[int]] = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        fields = _stat_fields(int(entry))
        if fields is not None:
            children.setdefault(int(fields[1]), []).append(int(entry))
    return children


def process_tree(pid: int) -> list[int]:
    """``pid`` and all its descendants."""
    children = _children()
    found, todo = [], [pid]
    while todo:
        found.append(todo.pop())
        todo.extend(children.get(found[-1], []))
    return found


def web_processes(parent: int) -> list[int]:
    """The WebKit web processes that ``parent`` started."""
    found = []
    for child in _children().get(parent, []):
        try:
            with open(f"/proc/{child}/cmdline", "rb") as f:
                if b"WebKitWebProcess" in f.read():
                    found.append(child)
        except OSError:
            continue
    return found


def wait_gone(pids: list[int], timeout: float = harness.DEADLINE) -> None:
    """Waits until none of ``pids`` runs any more."""
    harness.wait_until(lambda: not any(alive(pid) for pid in pids), timeout, "the processes to end")


def _maps_a_file(name: str) -> bool:
    """Whether a mapping's name is a file on disk, not anonymous memory, a
    kernel area ("[heap]"), shared memory ("/memfd:...") or a device."""
    return name.startswith("/") and not name.startswith(("/memfd:", "/dev/")) and not name.endswith("(deleted)")


# What counts of a mapping: of a file, only the pages the process copied;
# otherwise (anonymous, shared memory) every page no other process maps.
_FILE_FIELDS = ("Anonymous:",)
_OWN_FIELDS = ("Private_Clean:", "Private_Dirty:")


def own_kib(pid: int) -> int:
    """``pid``'s own memory, KiB: its private memory, without the pages it
    maps unchanged from files (libraries' code and data). Those count as
    private only while no other program maps them, so the web process's
    figure steps by about 30 MiB as other WebKitGTK programs on the machine
    come and go. A file's page the process wrote to is its own copy and
    counts. 0 once it is gone."""
    total = 0
    counted = ()
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                words = line.split(None, 5)
                if not words[0].endswith(":"):  # a mapping: range, mode, offset, device, inode, name
                    counted = _FILE_FIELDS if _maps_a_file(words[5].strip() if len(words) > 5 else "") else _OWN_FIELDS
                elif words[0] in counted:
                    total += int(words[1])
    except OSError:
        return 0
    return total


def settled_own_mib(host_pid: int) -> float:
    """The own memory (``own_kib``) of ``host_pid``'s descendants (the web
    view's processes), MiB, once two samples a second apart agree within
    1 MiB (freed memory goes back to the system in steps)."""
    previous = [None]

    def settled():
        current = sum(own_kib(pid) for pid in process_tree(host_pid)[1:]) / 1024
        agreed = previous[0] is not None and abs(current - previous[0]) <= 1
        previous[0] = current
        if not agreed:
            time.sleep(1)  # the sampling interval
        return current if agreed else None
    return harness.wait_until(settled, message="the web process's memory to settle")
