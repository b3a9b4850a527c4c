#!/usr/bin/env python3
"""Wayland benchmark: the same build of the program on sway, headless
(WLR_RENDERER=pixman, run as the tests run it), and on X11 (Xvfb, openbox,
xcompmgr, as the lens benchmark runs it), both at the same size, measured in
turns in one run, and the ratio Wayland / X11.

Both sides are watched and driven by one screen probe over one command loop
(build/bench/screen_probe_x11: MIT-SHM pictures, XTEST pointer and wheel;
build/bench/screen_probe_wayland: wlr screencopy pictures, a wlr virtual
pointer). Where the two differ: an X picture shows what the server holds when
it is taken (polled at most every millisecond); a screencopy picture is the
next frame sway presents (60 Hz) and counts at that frame's presentation time.

  (a) `tessivar --toggle` -> fresh picture: from starting the command to the
      first picture in which the middle of the lens (512x256 around the
      cursor) shows the new wallpaper magnified at zoom level 4 (the wallpaper
      changes before every show, between two desktop pictures). The same from
      calling the running copy's Toggle method on the session bus ourselves
      (what the command does once started); each round shows once each way
      and hides with the other (-> lens gone: the wallpaper back in that
      rectangle); the command's run time and the call's answer beside them.
  (b) pointer -> lens moved and repainted: the lens at zoom level 0 over a
      plain desktop; the pointer moves HZ times a second, 2 px each; the row
      through the cursor is polled and every new place of the lens's left edge
      is matched with the move that asked for it.
  (c) CPU (utime + stime from /proc) of build/tessivar and its descendants
      (web and network processes): hidden, shown with the pointer still, and
      following the moving pointer (moves alone, nothing polled); the display
      server beside it (Xvfb + xcompmgr; sway + swaybg).
  Beside (b) and (c) on sway, in the same turns, its floors on a sway of
      their own (build/bench/floor_layer): a layer surface of the lens's size
      moved by its margins to the pointer every frame, bare and with a web
      view doing the lens's frame loop, and the program's figures as ratios.
  (d) PSS of the same processes once the rounds are done, the lens hidden,
      settled.
  (e) alone, with --first-toggle ROUNDS: the first toggle, from the request
      to the lens at the pointer, and how often it opened elsewhere first.

    /usr/bin/python3 bench/wayland_bench.py [--quick] [--rounds 7] [--size 1920x1080] [--hz 125]
"""

from __future__ import annotations

import argparse
import contextlib
import os
import subprocess
import sys
import tempfile
import time
import urllib.parse
from typing import Callable, Iterator

import benchlib
from benchlib import LEVEL4, cpu_window, harness, magnified, median, percentile, shell
from gi.repository import Gio
from harness.pictures import write_png

LENS = (256, 128)
PLAIN = (0x33, 0x66, 0x99)
PLAIN_HEX = "336699"
# Two renderings of one lens state may sample the source a pixel apart: at
# level 4 that is 5 screen pixels; compare within that (as the lens benchmark).
MAX_SHIFT = 6
MATCH_DISTANCE = 3.0
# The lens gone: what is left is the wallpaper, but for a cursor drawn in.
HIDDEN_DISTANCE = 1.0
WATCH_MS = 10000
TOGGLE_NAME, TOGGLE_PATH = "org.tessivar.lens", "/org/tessivar/lens"


class Probe:
    """build/bench/screen_probe_<kind>, one command per line."""

    def __init__(self, kind: str, env: dict[str, str]):
        self.process = subprocess.Popen([os.path.join(harness.build_dir(), "bench", f"screen_probe_{kind}")],
                                        env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def send(self, *words: object) -> None:
        self.process.stdin.write(" ".join(str(word) for word in words) + "\n")
        self.process.stdin.flush()

    def answer(self) -> str:
        line = self.process.stdout.readline().strip()
        if not line or line.startswith("ERROR"):
            raise RuntimeError(f"screen probe: {line or 'ended'}")
        return line

    def ask(self, *words: object) -> str:
        self.send(*words)
        return self.answer()

    def watch(self, mode: str, region, reference: str, distance: float, shift: int,
              trigger: Callable[[], None] | None = None) -> float:
        """When (ms, CLOCK_MONOTONIC) the region first matched (or differed
        from) ``reference``; -1 when not within WATCH_MS. ``trigger`` runs once
        the probe is watching."""
        self.send("watch", mode, *region, reference, distance, shift, WATCH_MS)
        if self.answer() != "READY":
            raise RuntimeError("screen probe: no READY")
        if trigger:
            trigger()
        return float(self.answer().split()[1])

    def span(self, y: int, x_from: int, x_to: int) -> tuple[int, int]:
        _, first, last = self.ask("span", y, x_from, x_to, PLAIN_HEX).split()
        return int(first), int(last)

    def close(self) -> None:
        self.process.stdin.close()
        self.process.wait()


def now_ms() -> float:
    return time.monotonic() * 1000


def crop(rgb: bytes, width: int, region, path: str) -> str:
    """Writes the region of ``rgb`` as BGRX, the probe's picture format."""
    rx, ry, rw, rh = region
    out = bytearray(rw * rh * 4)
    for row in range(rh):
        line = rgb[((ry + row) * width + rx) * 3:((ry + row) * width + rx + rw) * 3]
        out[row * rw * 4 + 0:(row + 1) * rw * 4:4] = line[2::3]
        out[row * rw * 4 + 1:(row + 1) * rw * 4:4] = line[1::3]
        out[row * rw * 4 + 2:(row + 1) * rw * 4:4] = line[0::3]
    with open(path, "wb") as f:
        f.write(out)
    return path


class Side:
    """One display system with the program running on it."""

    def __init__(self, name: str, env: dict[str, str], probe: Probe, width: int, height: int, work: str,
                 show: Callable[[int | None], None], server_pids: Callable[[], list[int]]):
        self.name, self.env, self.probe, self.width, self.height = name, env, probe, width, height
        self.work, self._show, self._server_pids = work, show, server_pids
        self.program: shell.Program | None = None
        self.cursor = (int(width * 0.4), int(height * 0.45))
        self.row = (max(0, self.cursor[0] - 900), min(width, self.cursor[0] + 900))
        self.results: dict[str, list] = {key: [] for key in (
            "fresh_command", "fresh_call", "command", "call", "gone_command", "gone_call", "never", "latency",
            "moves_per_s", "pictures_per_s", "cpu_idle", "cpu_still", "cpu_follow")}
        self.shows = 0
        self.pss: dict[str, int] = {}

    # --- the desktop ---------------------------------------------------------

    def wallpaper(self, rgb: bytes, show_index: int | None) -> None:
        """Shows a desktop picture (``show_index``) or the plain colour, and
        waits until a corner of the screen shows it."""
        corner = (40, 40, 80, 40)
        reference = crop(rgb, self.width, corner, os.path.join(self.work, f"corner-{show_index}.bgrx"))
        for _ in range(3):  # xcompmgr now and then misses a wallpaper change
            self._show(show_index)
            if self.probe.watch("match", corner, reference, 0.5, 0) >= 0:
                return
        raise TimeoutError(f"{self.name}: the wallpaper never showed")

    def groups(self) -> dict[str, list[int]]:
        tree = benchlib.process_tree(self.program.process.pid)
        return {"host": tree[:1], "web": tree[1:], "server": self._server_pids()}

    # --- the lens ------------------------------------------------------------

    def toggle(self) -> tuple[float, int]:
        """Runs `tessivar --toggle`; when it started (ms) and its status."""
        started = now_ms()
        done = subprocess.run([os.path.join(harness.build_dir(), "tessivar"), "--toggle"], env=self.env,
                              capture_output=True, timeout=harness.DEADLINE)
        self.took_ms = now_ms() - started
        self.last_command_stderr = done.stderr.decode(errors="replace").strip()
        return started, done.returncode

    def call(self) -> tuple[float, int]:
        """The running copy's Toggle method, called on the session bus
        directly (what `tessivar --toggle` does once started)."""
        if not hasattr(self, "_bus"):
            self._bus = Gio.DBusConnection.new_for_address_sync(
                self.env["DBUS_SESSION_BUS_ADDRESS"], Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        started = now_ms()
        self._bus.call_sync(TOGGLE_NAME, TOGGLE_PATH, TOGGLE_NAME, "Toggle", None, None, Gio.DBusCallFlags.NONE,
                            10000, None)
        self.took_ms = now_ms() - started
        return started, 0

    def lens_span(self) -> tuple[int, int]:
        """The lens's left and right edge on the row through the cursor, over
        the plain wallpaper; (-1, -1) when none shows."""
        return self.probe.span(self.cursor[1], *self.row)

    def start(self) -> None:
        """Starts the program; once a toggle shows the lens, sets zoom level
        4 and hides the lens again."""
        self.wallpaper(bytes(PLAIN) * (self.width * self.height), None)
        self.probe.ask("move", *self.cursor)
        self.program = shell.Program([os.path.join(harness.build_dir(), "tessivar")], self.env)

        def shown_by_toggle() -> bool:
            # A toggle before the page is ready is not answered (or not acted on): ask again.
            if self.toggle()[1] != 0:
                return False
            # The first show loads the page's picture: slow on a busy machine.
            with contextlib.suppress(TimeoutError):
                return bool(harness.wait_until(lambda: self.lens_span()[0] >= 0, 15, "the lens"))
            return False
        harness.wait_until(shown_by_toggle, message=f"{self.name}: the lens shown by tessivar --toggle")
        self.zoom(round(LENS[0] * LEVEL4), -1)
        self.toggle()
        harness.wait_until(lambda: self.lens_span()[0] < 0, message=f"{self.name}: the lens hidden")

    def zoom(self, width: int, direction: int) -> None:
        """Turns the wheel over the lens until it is ``width`` wide. sway
        gives a resting pointer to the surface that came under it only at
        its next motion, and drops notches that reach a catcher while the
        lens settles: move first, and turn again until it arrives."""
        seen = [(-1, -1)]

        def arrived() -> bool:
            first, last = seen[0] = self.lens_span()
            return first >= 0 and last - first + 1 == width

        def turned() -> bool:
            self.probe.ask("move", *self.cursor)
            self.probe.ask("wheel", 20 * direction)
            with contextlib.suppress(TimeoutError):
                return bool(harness.wait_until(arrived, 5, "the zoom"))
            return False
        try:
            harness.wait_until(turned, message=f"{self.name}: the lens {width} px wide")
        except TimeoutError as error:
            raise TimeoutError(f"{error}; its edges are at {seen[0]}") from None

    def toggle_round(self, pictures: list[bytes], references: list[str], region, idle_s: float) -> None:
        """(a) a show by the command and hidden by the call, a show by the
        call and hidden by the command, each on a new wallpaper; (c) idle."""
        for show, hide in (("command", "call"), ("call", "command")):
            index = self.shows % 2
            self.shows += 1
            self.wallpaper(pictures[index], index)
            started = [0.0]

            def trigger(how: str) -> Callable[[], None]:
                def run() -> None:
                    started[0], status = self.toggle() if how == "command" else self.call()
                    self.results[how].append(self.took_ms)
                    if status:
                        raise RuntimeError(f"{self.name}: tessivar --toggle ended with {status}: "
                                           f"{self.last_command_stderr}; the program: "
                                           f"{self.program.process.poll()}, {self.program.stderr.strip()}")
                return run
            shown = self.probe.watch("match", region, references[index], MATCH_DISTANCE, MAX_SHIFT, trigger(show))
            if shown < 0:
                self.results["never"].append(index)
            else:
                self.results[f"fresh_{show}"].append(shown - started[0])
            desktop = crop(pictures[index], self.width, region, os.path.join(self.work, f"desktop-{index}.bgrx"))
            hidden = self.probe.watch("match", region, desktop, HIDDEN_DISTANCE, 0, trigger(hide))
            if hidden < 0:
                raise TimeoutError(f"{self.name}: the lens never hid")
            self.results[f"gone_{hide}"].append(hidden - started[0])
        self.results["cpu_idle"].append(cpu_window(self.groups(), idle_s))

    def follow_setup(self, pictures: list[bytes], references: list[str], region) -> None:
        """The lens shown at zoom level 0 over the plain wallpaper; the place
        of its left edge for the cursor's place."""
        index = self.shows % 2
        self.shows += 1
        self.wallpaper(pictures[index], index)
        self.probe.watch("match", region, references[index], MATCH_DISTANCE, MAX_SHIFT, self.toggle)
        self.wallpaper(bytes(PLAIN) * (self.width * self.height), None)
        self.zoom(LENS[0], 1)
        self.offset = self.cursor[0] - self.lens_span()[0]

    def at(self, x: int) -> None:
        """The pointer at (x, the cursor's row), and the lens drawn there."""
        self.probe.ask("move", x, self.cursor[1])
        seen = [(-1, -1)]

        def there() -> bool:
            seen[0] = self.lens_span()
            return seen[0][0] + self.offset == x
        try:
            harness.wait_until(there, message=f"{self.name}: the lens at x {x}")
        except TimeoutError as error:
            raise TimeoutError(f"{error}; its edges are at {seen[0]}, {self.offset} px left of its middle") from None

    def follow_round(self, hz: float, follow_s: float, still_s: float) -> None:
        """(c) still and following, then (b) the latency."""
        self.at(self.cursor[0])
        self.results["cpu_still"].append(cpu_window(self.groups(), still_s))
        count = int(follow_s * hz)
        x0 = self.cursor[0] - count  # 2 px a move, centred on the cursor's place
        path = (x0, self.cursor[1], 2, count, hz, *self.row, self.offset, PLAIN_HEX)
        self.results["cpu_follow"].append(cpu_window(self.groups(), 0, lambda: self.probe.ask("track", *path, 0)))
        self.at(x0)
        fields = self.probe.ask("track", *path, 1).split()
        seconds, places, pictures, in_all = float(fields[1]), int(fields[2]), int(fields[3]), float(fields[4])
        if len(fields) > 5:
            self.results["latency"].extend(float(v) for v in fields[5].split(","))
        self.results["moves_per_s"].append(places / seconds if seconds else 0)
        self.results["pictures_per_s"].append(pictures / in_all)

    def settle_memory(self) -> None:
        """(d) PSS with the lens hidden, settled."""
        self.toggle()
        harness.wait_until(lambda: self.lens_span()[0] < 0, message=f"{self.name}: the lens hidden")
        self.pss = benchlib.settled_pss(self.program.process.pid)

    def stop(self) -> None:
        if self.program:
            self.program.__exit__(None, None, None)
        self.probe.close()


class FloorSide(Side):
    """A floor of (b) and (c) on its own sway: build/bench/floor_layer, a bare
    layer surface of the lens's size moved by its margins to the pointer
    every frame, with the floors' web view doing the lens's frame loop
    (``picture``: the PNG it shows, at zoom 1) or bare (None)."""

    def __init__(self, name: str, env: dict[str, str], probe: Probe, width: int, height: int, work: str,
                 picture: str | None, server_pids: Callable[[], list[int]]):
        super().__init__(name, env, probe, width, height, work, lambda index: None, server_pids)
        argv = [os.path.join(harness.build_dir(), "bench", "floor_layer")]
        argv += ["web", urllib.parse.quote(picture, safe="")] if picture else ["bare"]
        self.floor = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.expect("LOADED")
        self.offset = LENS[0] // 2

    def expect(self, word: str) -> None:
        line = self.floor.stdout.readline().strip()
        if line != word:
            raise RuntimeError(f"floor_layer: {line or 'ended'} instead of {word}")

    def ask(self, command: str) -> None:
        self.floor.stdin.write(command + "\n")
        self.floor.stdin.flush()
        self.expect("OK")

    def groups(self) -> dict[str, list[int]]:
        tree = benchlib.process_tree(self.floor.pid)
        return {"host": tree[:1], "web": tree[1:], "server": self._server_pids()}

    def follow_round(self, hz: float, follow_s: float, still_s: float) -> None:
        """Shown at the cursor for the round, hidden again after it."""
        self.probe.ask("move", *self.cursor)
        self.ask("show")
        super().follow_round(hz, follow_s, still_s)
        self.ask("hide")
        harness.wait_until(lambda: self.lens_span()[0] < 0, message=f"{self.name}: hidden")



@contextlib.contextmanager
def x11_side(width: int, height: int, pictures: list[bytes], work: str) -> Iterator[Side]:
    plain = bytes(PLAIN) * (width * height)
    with benchlib.desktop(width, height, plain) as desktop:
        probe = Probe("x11", desktop.env)
        choices = [*pictures, plain]
        side = Side("X11", desktop.env, probe, width, height, work,
                    lambda index: desktop.wallpaper(choices[-1 if index is None else index]),
                    lambda: [desktop.server_pid, desktop.compositor_pid])
        try:
            yield side
        finally:
            side.stop()


def png(rgb: bytes, width: int, height: int, path: str) -> str:
    write_png(path, width, height, rgb)
    os.chmod(path, 0o644)  # swaybg runs as sway's user
    return path


def sway_session(stack: contextlib.ExitStack, width: int, height: int
                 ) -> tuple[dict[str, str], Callable[[str], None], Callable[[], list[int]]]:
    """A headless sway of its own on ``stack``, the headless cursor hidden
    while the pointer rests (it is drawn into every picture): its clients'
    environment, swaymsg, and sway's processes."""
    ours = set(benchlib.process_tree(os.getpid()))
    session = stack.enter_context(harness.sway_headless(width, height))
    sway_pids = [pid for pid in benchlib.process_tree(os.getpid())
                 if pid not in ours and benchlib.process_name(pid) == "sway"]
    tmp = stack.enter_context(tempfile.TemporaryDirectory(prefix="tessivar-wayland-bench-"))
    os.chmod(tmp, 0o755)
    socket = harness.sway_socket(session)
    env = {"PATH": "/usr/bin:/bin", "TMPDIR": tmp, "XDG_RUNTIME_DIR": tmp, "HOME": tmp,
           "XDG_SESSION_TYPE": "wayland", "SWAYSOCK": socket, "NO_AT_BRIDGE": "1",
           "WAYLAND_DISPLAY": os.path.join(session.runtime_dir, session.wayland_display),
           "DBUS_SESSION_BUS_ADDRESS": stack.enter_context(harness.session_bus())}

    def sway(command: str) -> None:
        subprocess.run(["swaymsg", "-s", socket, command], check=True, capture_output=True)
    sway("seat * hide_cursor 100")
    return env, sway, lambda: [p for pid in sway_pids for p in benchlib.process_tree(pid)]


@contextlib.contextmanager
def sway_side(width: int, height: int, pictures: list[bytes], work: str) -> Iterator[Side]:
    with contextlib.ExitStack() as stack:
        env, sway, servers = sway_session(stack, width, height)
        tmp = env["TMPDIR"]
        files = [png(rgb, width, height, os.path.join(tmp, f"wallpaper-{i}.png")) for i, rgb in enumerate(pictures)]

        def show(index: int | None) -> None:
            sway("output HEADLESS-1 bg " + ("#336699 solid_color" if index is None else f"{files[index]} stretch"))
        probe = Probe("wayland", env)
        side = Side("sway", env, probe, width, height, work, show, servers)
        try:
            yield side
        finally:
            side.stop()


@contextlib.contextmanager
def floors_side(width: int, height: int, picture: bytes, work: str) -> Iterator[list[FloorSide]]:
    """The two floors on one sway of their own, beside the program's, over the plain wallpaper."""
    with contextlib.ExitStack() as stack:
        env, _, servers = sway_session(stack, width, height)
        path = png(picture, width, height, os.path.join(env["TMPDIR"], "picture.png"))
        probe = Probe("wayland", env)
        stack.callback(probe.close)
        floors = []
        for name, shown in (("bare layer surface", None), ("layer surface + web view", path)):
            floors.append(FloorSide(name, env, probe, width, height, work, shown, servers))
            stack.callback(floors[-1].floor.wait, timeout=harness.DEADLINE)
            stack.callback(floors[-1].floor.stdin.close)
        yield floors


def run(width: int, height: int, rounds: int, follow_rounds: int, hz: float, follow_s: float,
        window_s: float) -> list[Side]:
    with tempfile.TemporaryDirectory(prefix="tessivar-wayland-bench-") as work:
        pictures = [benchlib.desktop_picture(width, height, work),
                    benchlib.desktop_picture(width, height, work, mirrored=True)]
        with x11_side(width, height, pictures, work) as x11, sway_side(width, height, pictures, work) as sway, \
                floors_side(width, height, pictures[0], work) as floors:
            sides = [x11, sway]
            cx, cy = x11.cursor
            # The middle of the lens at level 4, well inside its rounded corners.
            region = (cx - 256, cy - 128, 512, 256)
            references = []
            for index in (0, 1):
                path = os.path.join(work, f"reference-{index}.bgrx")
                magnified(pictures[index], width, (cx, cy), region, path)
                references.append(path)
            for side in sides:
                side.start()
                print(f"  {side.name}: running, zoom level 4", file=sys.stderr)
            # Turns: each round the other side goes first.
            for round_ in range(rounds):
                for side in sides if round_ % 2 == 0 else sides[::-1]:
                    side.toggle_round(pictures, references, region, window_s)
                print(f"  toggle round {round_ + 1}/{rounds}: " + ", ".join(
                    f"{s.name} {s.results['fresh_command'][-1]:.1f} / {s.results['fresh_call'][-1]:.1f} ms"
                    for s in sides), file=sys.stderr)
            for side in sides:
                side.follow_setup(pictures, references, region)
            # The floors take their turns with the program's two sides.
            following = [*sides, *floors]
            for round_ in range(follow_rounds):
                turn = round_ % len(following)
                for side in following[turn:] + following[:turn]:
                    side.follow_round(hz, follow_s, window_s)
                print(f"  follow round {round_ + 1}/{follow_rounds}: " + ", ".join(
                    f"{s.name} {s.results['moves_per_s'][-1]:.1f} places/s" for s in following), file=sys.stderr)
            for side in sides:
                side.settle_memory()
    return [*sides, *floors]


# --- First toggle: how a toggle learns the pointer before its capture. ---

def first_toggle_case(rounds: int, roots: dict[str, str | None]) -> None:
    """(e) From the toggle request (the Toggle call the running copy took) to
    the lens centred on the pointer, read with grim (so to within one grim
    run, about 100 ms), and how often the lens showed anywhere else first.
    Two layouts: the pointer resting since before the program started (one
    1600x900 output), and the pointer moved while the lens was hidden from the
    first output to a second one (1280x720 to its right). Each sway the
    ``roots`` name runs (None: this machine's)."""
    from harness.pictures import lens_rect
    from harness.sway import SwayDesktop

    def taken_call(desktop) -> float:
        """When a Toggle call the running copy took started (dbus-send as the
        session's user, as sway's binding calls it); refused ones, before its
        page is ready, are asked again."""
        argv = harness.as_sway_user(["dbus-send", "--session", "--print-reply", "--type=method_call",
                                     f"--dest={TOGGLE_NAME}", TOGGLE_PATH, f"{TOGGLE_NAME}.Toggle"])
        while True:
            start = now_ms()
            if subprocess.run(argv, env=desktop.env, capture_output=True).returncode == 0:
                return start
            time.sleep(0.05)

    def watch(desktop, start: float, wallpapers: dict[str, harness.Png], output: str, cursor) -> tuple[float, bool]:
        """Time to the lens centred on ``cursor`` on ``output``; whether it was seen elsewhere first."""
        elsewhere = False
        want = (cursor[0] - LENS[0] // 2, cursor[1] - LENS[1] // 2, *LENS)
        while now_ms() - start < WATCH_MS:
            for name, wallpaper in wallpapers.items():
                rect = lens_rect(desktop.grab(name), wallpaper)
                if rect and rect[2] >= LENS[0] and rect[3] >= LENS[1]:
                    if name == output and rect == want:
                        return now_ms() - start, elsewhere
                    elsewhere = True
        return float("nan"), True

    rows = []
    for sway_name, root in roots.items():
        resting, moved = [], []
        for _ in range(rounds):
            with SwayDesktop(1600, 900, root=root) as desktop:
                first = desktop.wallpaper(0)
                cursor = (500, 400)
                desktop.pointer.send(f"move {cursor[0]} {cursor[1]}")
                with desktop.program():
                    resting.append(watch(desktop, taken_call(desktop), {"HEADLESS-1": first}, "HEADLESS-1", cursor))
            with SwayDesktop(1600, 900, root=root) as desktop:
                desktop.sway("create_output")
                desktop.sway("output HEADLESS-2 resolution 1280x720 position 1600 0")
                desktop.pointer.send("layout 2880 900")
                walls = {"HEADLESS-1": desktop.wallpaper(0), "HEADLESS-2": desktop.wallpaper(1, "HEADLESS-2", (1280, 720))}
                desktop.pointer.send("move 500 400")
                with desktop.program():
                    taken_call(desktop)
                    harness.wait_until(lambda: desktop.lens_shown(walls["HEADLESS-1"]), message="the first lens")
                    taken_call(desktop)
                    harness.wait_until(lambda: not desktop.lens_shown(walls["HEADLESS-1"]), message="hidden")
                    cursor = (400, 300)
                    desktop.pointer.send(f"move {1600 + cursor[0]} {cursor[1]}")
                    moved.append(watch(desktop, taken_call(desktop), walls, "HEADLESS-2", cursor))
        for label, samples in (("pointer resting since start", resting), ("pointer moved while hidden", moved)):
            times = [t for t, _ in samples if t == t]
            rows.append([f"(e) {sway_name}: {label}", f"{median(times):.0f}" if times else "never",
                         f"{sum(1 for _, wrong in samples if wrong)}/{len(samples)}"])
    print(benchlib.table(["first toggle", "request -> lens at pointer, median ms", "opened elsewhere first"], rows))
    print(f"  {rounds} rounds each; pictures by grim, so times count to within one grim run (~100 ms)")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=7, help="toggle rounds per side")
    parser.add_argument("--follow-rounds", type=int, default=5, help="following rounds per side")
    parser.add_argument("--size", default="1920x1080")
    parser.add_argument("--hz", type=float, default=125.0, help="pointer moves per second while following")
    parser.add_argument("--follow", type=float, default=2.0, help="seconds of movement per following sample")
    parser.add_argument("--window", type=float, default=2.0, help="seconds of each idle or still CPU sample")
    parser.add_argument("--quick", action="store_true", help="3 and 2 rounds, 1 s samples")
    parser.add_argument("--first-toggle", type=int, metavar="ROUNDS", default=0,
                        help="only case (e), ROUNDS rounds a layout; also on the sway of the Debian root "
                             "TESSIVAR_SWAY_ROOT names")
    args = parser.parse_args()
    if args.first_toggle:
        print("command: /usr/bin/python3 bench/wayland_bench.py " + " ".join(sys.argv[1:]))
        roots: dict[str, str | None] = {"sway " + subprocess.run(["sway", "--version"], capture_output=True,
                                                                 text=True).stdout.split()[-1]: None}
        if root := os.environ.get("TESSIVAR_SWAY_ROOT"):
            version = subprocess.run(["/usr/sbin/chroot", root, "sway", "--version"], capture_output=True,
                                     text=True).stdout.split()[-1]
            roots[f"sway {version} ({root})"] = root
        first_toggle_case(args.first_toggle, roots)
        return 0
    if args.quick:
        args.rounds, args.follow_rounds, args.follow, args.window = 3, 2, 1.0, 1.0
    print("command: /usr/bin/python3 bench/wayland_bench.py " + " ".join(sys.argv[1:]))
    print()
    width, height = (int(v) for v in args.size.split("x"))
    x11, sway, *floors = run(width, height, args.rounds, args.follow_rounds, args.hz, args.follow, args.window)

    def ratio(a: float, b: float) -> str:
        return f"{a / b:.2f}" if b else "-"

    def row(label: str, a: float, b: float, unit: str = "") -> list[str]:
        return [label, f"{a:.1f}{unit}", f"{b:.1f}{unit}", ratio(b, a)]

    def timing(key: str) -> tuple[list[float], list[float]]:
        return x11.results[key] or [float("nan")], sway.results[key] or [float("nan")]

    print(f"{width}x{height}; sway headless (pixman) and X11 (Xvfb + openbox + xcompmgr), turns in one run")
    print()
    rows = []
    for key, label in (("fresh_command", "(a) `tessivar --toggle` -> fresh picture"),
                       ("fresh_call", "    Toggle call on the bus -> fresh picture"),
                       ("command", "    `tessivar --toggle` run alone"),
                       ("call", "    Toggle call answered"),
                       ("gone_command", "    `tessivar --toggle` -> lens gone"),
                       ("gone_call", "    Toggle call -> lens gone")):
        a, b = timing(key)
        rows += [row(f"{label}, median ms", median(a), median(b)),
                 row("      p90 ms", percentile(a, 0.9), percentile(b, 0.9))]
    a, b = timing("latency")
    rows += [row("(b) pointer -> lens moved, median ms", median(a), median(b)),
             row("      p90 ms", percentile(a, 0.9), percentile(b, 0.9))]
    a, b = timing("moves_per_s")
    rows.append(row("    lens places seen per second, median", median(a), median(b)))
    a, b = timing("pictures_per_s")
    rows.append(row("    pictures taken per second, median", median(a), median(b)))
    rows.append(["    moves matched", str(len(x11.results["latency"])), str(len(sway.results["latency"])), ""])
    for key, label in (("cpu_idle", "hidden"), ("cpu_still", "shown, pointer still"), ("cpu_follow", "following")):
        for part, name in (("tessivar", "host + web"), ("host", "  host"), ("web", "  web"),
                           ("server", "  display server")):
            rows.append(row(f"(c) CPU {label}, {name}, % of a core" if part == "tessivar" else f"    {name}",
                            median([u[part] for u in x11.results[key]]),
                            median([u[part] for u in sway.results[key]])))
    for part, name in (("host", "host"), ("web", "web and network")):
        def pss(side: Side) -> float:
            return sum(kib for process, kib in side.pss.items()
                       if (process == "tessivar") == (part == "host")) / 1024
        rows.append(row(f"(d) PSS after the rounds, {name}, MiB", pss(x11), pss(sway)))
    rows.append(row("    total, MiB", sum(x11.pss.values()) / 1024, sum(sway.pss.values()) / 1024))
    print(benchlib.table(["measure", "X11", "sway", "sway / X11"], rows))
    never = {side.name: len(side.results["never"]) for side in (x11, sway) if side.results["never"]}
    if never:
        print(f"  rounds whose fresh picture never showed within {WATCH_MS / 1000:g} s: {never}")
    print(f"  {args.rounds} rounds of 2 shows and 2 hides and {args.follow_rounds} following rounds a side, "
          f"pointer at {args.hz:g} moves/s, 2 px each")
    print()
    print("sway beside its floors (build/bench/floor_layer on a sway of its own, in the same turns): a layer surface "
          "of the lens's size moved by its margins to the pointer every frame, bare or with a web view")
    print()
    floor_rows = []

    def floor_row(label: str, value: Callable[[Side], float]) -> list[str]:
        program, *floor = [value(side) for side in (sway, *floors)]
        return [label, f"{program:.1f}", *(f"{v:.1f}" for v in floor), *(ratio(program, v) for v in floor)]
    floor_rows.append(floor_row("(b) pointer -> lens moved, median ms",
                                lambda side: median(side.results["latency"] or [float("nan")])))
    floor_rows.append(floor_row("      p90 ms",
                                lambda side: percentile(side.results["latency"] or [float("nan")], 0.9)))
    floor_rows.append(floor_row("    lens places seen per second, median",
                                lambda side: median(side.results["moves_per_s"])))
    for key, label in (("cpu_still", "shown, pointer still"), ("cpu_follow", "following")):
        for part, name in (("tessivar", "host + web"), ("server", "display server")):
            floor_rows.append(floor_row(f"(c) CPU {label}, {name}, % of a core" if part == "tessivar"
                                        else f"    {name}",
                                        lambda side: median([u[part] for u in side.results[key]])))
    print(benchlib.table(["measure", "sway", *(f.name for f in floors), *(f"sway / {f.name}" for f in floors)],
                         floor_rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
