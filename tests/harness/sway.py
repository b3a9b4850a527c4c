"""The whole program on sway, headless, as one user's session runs it: sway,
the session bus and the program all run as SWAY_UID (the tests' own user
unless that is root), so the command sway runs
for the program's binding reaches the program. The test drives it with our
virtual pointer, wtype's keys and ``tessivar --toggle``, and reads the pixels
back through screencopy (grim)."""

from __future__ import annotations

import contextlib
import os
import subprocess
import tempfile

import harness
from harness import shell
from harness.host_facts import LENS
from harness.input_device import InputDevice
from harness.lens import grid, unmagnified
from harness.pictures import lens_rect, write_png

TOP_ZOOM = 5.0625
# tessivar --toggle's status when the running copy did not take the toggle.
REFUSED = 1
# The harness's own binding, whose event shows that the subscription stands.
SUBSCRIBED_CHORD = "ctrl+alt+shift+F12"
SUBSCRIBED = "tessivar-harness-subscribed"
# What the program's sway binding calls.
TOGGLE_METHOD = "org.tessivar.lens.Toggle"


class Pointer(InputDevice):
    """Our virtual pointer on a layout of ``width`` x ``height``."""

    def __init__(self, env: dict[str, str], width: int, height: int):
        super().__init__([os.path.join(harness.build_dir(), "probes", "virtual_pointer"), str(width), str(height)],
                         env)


class SwayDesktop:
    """sway headless with one ``width`` x ``height`` output; the program's
    temp, home and runtime folder ``tmp`` belongs to the session's user.
    ``config``: the user's own lines of sway's configuration; ``{tmp}`` in
    them names that folder. ``root``: a Debian root whose sway runs instead
    (see :func:`harness.sway_headless`). ``hide_cursor_ms``: how long the
    pointer rests before sway stops drawing the cursor; 0, never."""

    def __init__(self, width: int, height: int, config: str = "", root: str | None = None,
                 hide_cursor_ms: int = 100):
        self.width, self.height = width, height
        self.config = config
        self.root = root
        self.hide_cursor_ms = hide_cursor_ms
        self._stack = contextlib.ExitStack()

    def __enter__(self) -> "SwayDesktop":
        stack = self._stack
        try:
            # Inside the root where sway runs there, so that sway reads its wallpapers.
            self.tmp = stack.enter_context(tempfile.TemporaryDirectory(
                prefix="tessivar-sway-", dir=os.path.join(self.root, "tmp") if self.root else None))
            harness.give_to_sway_user(self.tmp)
            os.chmod(self.tmp, 0o700)
            self.bus = stack.enter_context(harness.session_bus(harness.SWAY_UID))
            config = f"bindsym {SUBSCRIBED_CHORD} nop {SUBSCRIBED}\n" + self.config.replace("{tmp}", self.tmp)
            session = stack.enter_context(harness.sway_headless(self.width, self.height, bus=self.bus,
                                                                config=config, root=self.root))
            self.sock = harness.sway_socket(session)
            self.env = {"PATH": "/usr/bin:/bin", "TMPDIR": self.tmp, "XDG_RUNTIME_DIR": self.tmp, "HOME": self.tmp,
                        "XDG_SESSION_TYPE": "wayland", "SWAYSOCK": self.sock,
                        "WAYLAND_DISPLAY": os.path.join(session.runtime_dir, session.wayland_display),
                        "DBUS_SESSION_BUS_ADDRESS": self.bus}
            self.executable = harness.executable_by_sway_user(os.path.join(harness.build_dir(), "tessivar"),
                                                              self.tmp)
            # The headless cursor is drawn into every capture: hidden once the
            # pointer rests. Set before the pointer exists: after a later seat
            # command, sway 1.7 passed that pointer's moves to no client.
            self.sway(f"seat * hide_cursor {self.hide_cursor_ms}")
            self.pointer = Pointer(self.env, self.width, self.height)
            stack.callback(self.pointer.close)
            # A keyboard that stays, as a hand's does: a seat gains its keyboard
            # with the first device, and a client that asks for it then sees
            # the keys that device pressed first only as already down.
            stack.enter_context(harness.Background(["wtype", "-s", str(24 * 3600 * 1000)], env=self.env))
            # Every binding sway runs, one event a line.
            self._binding_log = os.path.join(self.tmp, "bindings.log")
            stack.enter_context(harness.Background(["stdbuf", "-oL", "swaymsg", "-s", self.sock, "-r", "-m", "-t",
                                                    "subscribe", '["binding"]'], log=self._binding_log))
            # swaymsg says nothing when subscribed: a binding of the harness's
            # own, pressed until its event comes, tells.
            def subscribed():
                self.keys("-M", "ctrl", "-M", "alt", "-M", "shift", "-k", "F12", "-m", "shift", "-m", "alt",
                          "-m", "ctrl")
                def logged():
                    with open(self._binding_log) as events:
                        return SUBSCRIBED in events.read()
                with contextlib.suppress(TimeoutError):
                    return harness.wait_until(logged, timeout=1)
            harness.wait_until(subscribed, message="sway's binding events subscribed")
        except BaseException:
            stack.close()
            raise
        return self

    def __exit__(self, *exc) -> None:
        self._stack.close()

    def program(self) -> shell.Program:
        """The program, as the session's user starts it."""
        return shell.Program(harness.as_sway_user([self.executable]), self.env)

    def toggle(self) -> subprocess.CompletedProcess:
        """``tessivar --toggle``, as the session's user runs it."""
        return subprocess.run(harness.as_sway_user([self.executable, "--toggle"]), env=self.env,
                              capture_output=True, text=True, timeout=harness.DEADLINE)

    def keys(self, *options: str) -> None:
        """wtype's key presses and releases (-M ctrl, -k a, -s 30, ...)."""
        subprocess.run(["wtype", *options], env=self.env, check=True, timeout=harness.DEADLINE)

    def press_hotkey(self, count: int = 1, spacing_ms: int = 0) -> None:
        """Ctrl+Alt+A ``count`` times, ``spacing_ms`` apart, in one run of wtype."""
        chord = ["-M", "ctrl", "-M", "alt", "-k", "a", "-m", "alt", "-m", "ctrl"]
        options = []
        for press in range(count):
            options += (["-s", str(spacing_ms)] if press else []) + chord
        self.keys(*options)

    def sway(self, command: str) -> None:
        subprocess.run(["swaymsg", "-s", self.sock, command], check=True, capture_output=True)

    def wallpaper(self, seed: int, output: str = "HEADLESS-1", size: tuple[int, int] | None = None,
                  rgb: bytes | None = None) -> harness.Png:
        """Shows test pattern ``seed`` (or the pixels ``rgb``) as the background
        of ``output``; it once it shows."""
        size = size or (self.width, self.height)
        path = os.path.join(self.tmp, f"wallpaper-{output}-{seed}.png")
        if rgb is None:
            _, _, rgb = harness.test_pattern(*size, seed)
        write_png(path, *size, rgb)
        os.chmod(path, 0o644)
        seen_by_sway = "/" + os.path.relpath(path, self.root) if self.root else path
        self.sway(f"output {output} bg {seen_by_sway} stretch")
        expected = harness.read_png(path)
        harness.wait_until(lambda: self.grab(output).pixel(5, 5) == expected.pixel(5, 5),
                           message=f"wallpaper {seed} on {output}")
        return expected

    def grab(self, output: str = "HEADLESS-1") -> harness.Png:
        """What ``output`` shows, through screencopy."""
        path = os.path.join(self.tmp, "grab.png")
        subprocess.run(["grim", "-o", output, path], env=self.env, check=True)
        return harness.read_png(path)

    def lens_place(self, cursor) -> tuple[int, int, int, int]:
        x = min(max(cursor[0] - LENS[0] // 2, 0), self.width - LENS[0])
        y = min(max(cursor[1] - LENS[1] // 2, 0), self.height - LENS[1])
        return x, y, *LENS

    def shows(self, picture: harness.Png, cursor, zoom: float, wallpaper: harness.Png,
              output: str = "HEADLESS-1") -> bool:
        """The lens, found where ``output`` differs from ``wallpaper``, is
        ``zoom`` times its size and shows ``picture`` magnified about ``cursor``
        (coordinates on that output)."""
        grab = self.grab(output)
        rect = lens_rect(grab, wallpaper)
        if not rect or (rect[2], rect[3]) != (round(LENS[0] * zoom), round(LENS[1] * zoom)):
            return False
        # Only the points whose picture lies on the output: a lens at its edge shows beyond it.
        points = [(x, y) for x, y in grid(*rect[2:])
                  if 1 <= cursor[0] + (x + 0.5 - rect[2] / 2) / zoom < picture.width - 1
                  and 1 <= cursor[1] + (y + 0.5 - rect[3] / 2) / zoom < picture.height - 1]
        return bool(points) and not unmagnified(grab, picture, rect, cursor, zoom, points)

    def wait_shows(self, picture, cursor, zoom, wallpaper, message, output="HEADLESS-1"):
        harness.wait_until(lambda: self.shows(picture, cursor, zoom, wallpaper, output), message=message)

    def lens_shown(self, wallpaper: harness.Png, output: str = "HEADLESS-1") -> bool:
        """Something at least the lens's size differs from ``wallpaper``: the
        lens, not the cursor sway draws again whenever a surface comes or goes."""
        rect = lens_rect(self.grab(output), wallpaper)
        return bool(rect) and rect[2] >= LENS[0] and rect[3] >= LENS[1]

    def toggle_on(self, wallpaper: harness.Png, output: str = "HEADLESS-1", hotkey: bool = False) -> None:
        """One toggle, then the lens shown on ``output``: ``tessivar --toggle``,
        or Ctrl+Alt+A with ``hotkey``. Only a toggle that did not reach the
        page is tried again: a refused ``tessivar --toggle`` (not running yet,
        or its page not ready), or a press before sway had the program's
        binding. A toggle taken is never repeated."""
        if hotkey:
            self.toggle_by_hotkey()
        else:
            def taken():
                done = self.toggle()
                if done.returncode not in (0, REFUSED):
                    raise AssertionError(f"tessivar --toggle failed: {done.stderr}")
                return done.returncode == 0
            harness.wait_until(taken, message="tessivar --toggle taken")
        harness.wait_until(lambda: self.lens_shown(wallpaper, output), message="the lens shown by one toggle")

    def toggle_by_hotkey(self) -> None:
        """Ctrl+Alt+A until sway runs the program's binding once; a press
        before the page has bound the combination runs nothing."""
        before = self.bindings_run()
        def taken():
            self.press_hotkey()
            with contextlib.suppress(TimeoutError):
                return harness.wait_until(lambda: self.bindings_run() > before, timeout=2)
        harness.wait_until(taken, message="the program's binding run by Ctrl+Alt+A")

    def bindings_run(self) -> int:
        """How many times sway has run the program's binding so far."""
        with open(self._binding_log) as events:
            return sum(1 for line in events if TOGGLE_METHOD in line)
