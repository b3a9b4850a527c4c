"""The Wayland tests' own input devices (a wlr virtual pointer on sway,
KWin's fake input on KWin): a client kept alive for the whole test, as a
device made for one event is gone before the seat notices it. It takes one
command a line and answers "ok" once the compositor has taken it."""

from __future__ import annotations

import subprocess

import harness


class InputDevice:
    def __init__(self, argv: list[str], env: dict[str, str]):
        self.process = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        assert self.process.stdout.readline().strip() == "ready", argv[0]

    def send(self, command: str) -> None:
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        assert self.process.stdout.readline().strip() == "ok", command

    def close(self) -> None:
        self.process.stdin.close()
        self.process.wait(timeout=harness.DEADLINE)
        self.process.stdout.close()
