"""Driving the real shell: the program itself, the page probe, the tray.

:func:`desktop` gives a complete private desktop (X server, session bus,
StatusNotifier watcher, optionally a window manager and a compositor);
:class:`Program` runs ``build/tessivar`` or the page probe in it.
"""

from __future__ import annotations

import contextlib
import json
import os
import subprocess
import sys
import tempfile
import threading
from dataclasses import dataclass, field
from typing import Iterator

import harness

HERE = os.path.dirname(os.path.abspath(__file__))


class Program:
    """A process whose stdout lines are collected as they come."""

    def __init__(self, argv: list[str], env: dict[str, str]):
        self.lines: list[str] = []
        self.stderr = ""
        self.process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, start_new_session=True)
        self._readers = [threading.Thread(target=self._read_out, daemon=True),
                         threading.Thread(target=self._read_err, daemon=True)]
        for reader in self._readers:
            reader.start()

    def _read_out(self) -> None:
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))

    def _read_err(self) -> None:
        # Line by line, so a test can wait for a message while the program runs.
        for line in self.process.stderr:
            self.stderr += line

    def wait_stderr(self, text: str, timeout: float = harness.DEADLINE) -> str:
        """The stderr text once it contains ``text``."""
        def found():
            if text in self.stderr:
                return self.stderr
            if self.process.poll() is not None:
                for reader in self._readers:
                    reader.join(5)
                if text in self.stderr:
                    return self.stderr
                raise AssertionError(f"exited with {self.process.returncode} before {text!r} on stderr:\n"
                                     f"{self.stderr}")
            return None
        return harness.wait_until(found, timeout, f"{text!r} on stderr")

    def wait_line(self, prefix: str, timeout: float = harness.DEADLINE) -> str:
        def found():
            exited = self.process.poll() is not None
            if exited:
                # Its last lines may still be on their way through the reader.
                for reader in self._readers:
                    reader.join(5)
            line = next((line for line in self.lines if line.startswith(prefix)), None)
            if line is None and exited:
                raise AssertionError(f"exited with {self.process.returncode} before {prefix!r}:\n{self.stderr}")
            return line
        return harness.wait_until(found, timeout, f"a line starting with {prefix!r}")

    def result(self, timeout: float = harness.DEADLINE):
        """The JSON value a page script returned."""
        return json.loads(self.wait_line("RESULT ", timeout)[len("RESULT "):])

    def wait_exit(self, timeout: float = harness.DEADLINE) -> int:
        code = self.process.wait(timeout)
        for reader in self._readers:
            reader.join(timeout)
        return code

    def stop(self) -> None:
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for reader in self._readers:
            reader.join(5)
        self.process.stdout.close()
        self.process.stderr.close()

    def __enter__(self) -> "Program":
        return self

    def __exit__(self, *exc) -> None:
        self.stop()


@dataclass
class Desktop:
    display: str
    env: dict[str, str]
    tmp: str
    watcher: Program | None = None
    extras: list = field(default_factory=list)

    def program(self) -> Program:
        return Program([os.path.join(harness.build_dir(), "tessivar")], self.env)

    def probe(self, script: str, *flags: str) -> Program:
        """Runs the page probe with ``script`` (the body of an async function)."""
        path = os.path.join(self.tmp, f"script-{len(self.extras)}.js")
        self.extras.append(path)
        with open(path, "w") as file:
            file.write(script)
        return Program([os.path.join(harness.build_dir(), "probes", "page_probe"), path, *flags], self.env)

    def nth_registered_item(self, count: int) -> tuple[str, str]:
        """(bus name, object path) of the ``count``-th tray item to register
        (1 for the first), once it has: for tests that start several programs."""
        def registered():
            lines = [line for line in self.watcher.lines if line.startswith("REGISTERED ")]
            return lines[count - 1] if len(lines) >= count else None
        _, name, path = harness.wait_until(registered, message=f"tray registration {count}").split()
        return name, path

    def registered_item(self) -> tuple[str, str]:
        """(bus name, object path) of the tray item that registered last."""
        line = self.watcher.wait_line("REGISTERED ")
        _, name, path = line.split()
        return name, path


@contextlib.contextmanager
def status_notifier_watcher(env: dict[str, str]) -> Iterator[Program]:
    """A StatusNotifier watcher on the session bus of ``env``, as a panel
    runs one; ready once it owns its name."""
    with Program([sys.executable, os.path.join(HERE, "status_notifier_watcher.py")], env) as watcher:
        watcher.wait_line("READY")
        yield watcher


@contextlib.contextmanager
def desktop(width: int = 1280, height: int = 800, window_manager: bool = False, compositor: bool = False,
            server=None, wallpaper: int | None = None, tray_watcher: bool = True) -> Iterator[Desktop]:
    """A private desktop; the program's temp directory is a fresh one.

    ``tray_watcher`` False leaves the session without a StatusNotifier
    watcher, so no tray shows the program's icon.

    ``wallpaper`` is the seed of a :func:`harness.test_pattern` shown as the
    wallpaper; it is painted before the compositor starts, which only follows
    a wallpaper that existed when it started.
    """
    with contextlib.ExitStack() as stack:
        x = stack.enter_context(server if server is not None else harness.Xvfb(width, height))
        if wallpaper is not None:
            harness.paint_root(x.display, *harness.test_pattern(width, height, wallpaper))
        bus = stack.enter_context(harness.session_bus())
        tmp = stack.enter_context(tempfile.TemporaryDirectory(prefix="tessivar-shell-"))
        env = harness.x_env(x.display, DBUS_SESSION_BUS_ADDRESS=bus, TMPDIR=tmp, NO_AT_BRIDGE="1",
                            GDK_BACKEND="x11", XDG_RUNTIME_DIR=tmp)
        if window_manager:
            stack.enter_context(harness.openbox(x.display))
        if compositor:
            stack.enter_context(harness.xcompmgr(x.display))
        watcher = stack.enter_context(status_notifier_watcher(env)) if tray_watcher else None
        yield Desktop(x.display, env, tmp, watcher)
