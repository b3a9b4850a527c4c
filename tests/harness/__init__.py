"""Real X servers and desktop pieces for the integration and end-to-end tests.

Everything here is a context manager or a plain function; every process it
starts is stopped by its PID when the ``with`` block ends. Nothing sleeps for a
fixed time: readiness is awaited with :func:`wait_until` and generous deadlines.

Typical use::

    with harness.Xvfb(1280, 800) as x:
        harness.paint_root(x.display, *harness.test_pattern(1280, 800))
        subprocess.run([...], env=x.env, check=True)

Servers: :class:`Xvfb` (one screen), :class:`XorgDummy` (several RandR
monitors, including one left of or above the primary). Desktop pieces:
:func:`openbox`, :func:`xcompmgr`, :func:`session_bus`; Wayland sessions:
:func:`weston_xwayland`, :func:`sway_headless`, :func:`mutter_headless`. Pictures:
:func:`test_pattern`, :func:`paint_root`, :func:`grab_screen`,
:func:`read_png`. Pointer: :func:`move_pointer`. Processes:
:class:`Background`. The lens window and its pixels: :mod:`harness.lens`;
the program on sway, as one user's session runs it: :mod:`harness.sway`;
the program's process tree: :mod:`harness.processes`; the program itself and
its desktop: :mod:`harness.shell`.
"""

from __future__ import annotations

import contextlib
import ctypes
import ctypes.util
import os
import pwd
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import zlib
from dataclasses import dataclass
from typing import Callable, Iterator, Sequence

__all__ = [
    "DEADLINE", "Background", "Xvfb", "XorgDummy", "Monitor", "openbox", "xcompmgr", "weston_xwayland", "sway_headless",
    "sway_socket", "as_user", "as_sway_user", "executable_by_sway_user", "mutter_headless",
    "session_bus", "wait_until", "x_env", "selection_owner", "selection_claimed", "control_alt_key_held",
    "places_sent",
    "move_pointer",
    "test_pattern", "paint_root", "grab_screen", "read_png", "Png", "build_dir",
]

# Seconds. The machines are two noisy cores; a deadline only bounds a hang.
DEADLINE = 60.0


def wait_until(predicate: Callable[[], object], timeout: float = DEADLINE,
               message: str = "condition") -> object:
    """Polls ``predicate`` until it returns something true and returns that.

    Raises ``TimeoutError`` naming ``message`` after ``timeout`` seconds.
    """
    deadline = time.monotonic() + timeout
    delay = 0.005
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out after {timeout:.0f} s waiting for {message}")
        time.sleep(delay)
        delay = min(delay * 2, 0.1)


def build_dir() -> str:
    """The CMake build directory: $TESSIVAR_BUILD, else ``build`` at the top."""
    here = os.path.dirname(os.path.abspath(__file__))
    return os.environ.get("TESSIVAR_BUILD") or os.path.join(here, "..", "..", "build")


def x_env(display: str, **extra: str) -> dict[str, str]:
    """A copy of this process's environment pointed at ``display``."""
    env = dict(os.environ)
    env["DISPLAY"] = display
    # WebKit 2.54 (Debian 13) reports on stderr each thread whose scheduling
    # the system refuses, as a container without RealtimeKit does; the
    # program's stderr is the program's own, and the engine's reports go to
    # the journal, as for a program the desktop session starts.
    env.setdefault("WEBKIT_DEBUG_OUTPUT", "journal")
    env.pop("WAYLAND_DISPLAY", None)
    env.update(extra)
    return env


class Background:
    """A child process that is stopped (TERM, then KILL) by its PID on exit."""

    def __init__(self, argv: Sequence[str], env: dict[str, str] | None = None,
                 log: str | None = None, pass_fds: Sequence[int] = ()):
        self.log_path = log
        out = open(log, "wb") if log else subprocess.DEVNULL
        try:
            self.process = subprocess.Popen(list(argv), env=env, stdin=subprocess.DEVNULL,
                                            stdout=out, stderr=subprocess.STDOUT,
                                            pass_fds=pass_fds, start_new_session=True)
        finally:
            if log:
                out.close()
        self.pid = self.process.pid

    def running(self) -> bool:
        return self.process.poll() is None

    def stop(self, timeout: float = 10.0) -> None:
        if self.process.poll() is not None:
            return
        with contextlib.suppress(ProcessLookupError):
            os.kill(self.pid, signal.SIGTERM)
        try:
            self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            with contextlib.suppress(ProcessLookupError):
                os.kill(self.pid, signal.SIGKILL)
            self.process.wait()

    def __enter__(self) -> "Background":
        return self

    def __exit__(self, *exc) -> None:
        self.stop()


def _read_display_number(read_fd: int, server: Background, timeout: float) -> str:
    """Waits for a server started with ``-displayfd`` to write its number."""
    os.set_blocking(read_fd, False)
    received = b""

    def number_written() -> bool:
        nonlocal received
        if not server.running():
            raise RuntimeError(f"X server exited early; see {server.log_path}")
        with contextlib.suppress(BlockingIOError):
            received += os.read(read_fd, 64)
        return received.endswith(b"\n")

    wait_until(number_written, timeout, "the X server to accept connections")
    return ":" + received.decode().strip()


class _Server:
    """Shared part of the two servers: start with -displayfd, stop by PID."""

    display: str
    env: dict[str, str]

    def __init__(self) -> None:
        self._scratch = tempfile.TemporaryDirectory(prefix="tessivar-x-")
        self.scratch = self._scratch.name
        self._server: Background | None = None

    def _start(self, argv: list[str], timeout: float) -> None:
        read_fd, write_fd = os.pipe()
        try:
            # The server picks a free display itself and writes its number
            # once it accepts connections: no race and no polling of sockets.
            self._server = Background(argv + ["-displayfd", str(write_fd)],
                                      log=os.path.join(self.scratch, "server.log"),
                                      pass_fds=[write_fd])
            os.close(write_fd)
            write_fd = -1
            self.display = _read_display_number(read_fd, self._server, timeout)
        finally:
            os.close(read_fd)
            if write_fd >= 0:
                os.close(write_fd)
        self.env = x_env(self.display)

    @property
    def pid(self) -> int:
        assert self._server is not None
        return self._server.pid

    def __exit__(self, *exc) -> None:
        if self._server:
            self._server.stop()
        self._scratch.cleanup()


class Xvfb(_Server):
    """A private Xvfb with one screen of ``width`` x ``height`` at 24-bit depth.

    Attributes: ``display`` (":N"), ``env`` (environment with DISPLAY set),
    ``scratch`` (a temporary directory removed on exit).
    """

    def __init__(self, width: int = 1280, height: int = 800, depth: int = 24):
        super().__init__()
        self.width, self.height, self.depth = width, height, depth

    def __enter__(self) -> "Xvfb":
        try:
            self._start(["Xvfb", "-noreset", "-nolisten", "tcp", "-screen", "0",
                         f"{self.width}x{self.height}x{self.depth}"], DEADLINE)
        except BaseException:
            self.__exit__()
            raise
        return self


@dataclass(frozen=True)
class Monitor:
    """A monitor rectangle in root-window coordinates (never negative in X)."""
    width: int
    height: int
    x: int = 0
    y: int = 0


_DUMMY_CONFIG = """\
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam {video_ram}
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual {virtual_width} {virtual_height}
  EndSubSection
EndSection
"""


class XorgDummy(_Server):
    """Xorg with the dummy driver, laid out as several RandR monitors.

    ``monitors[primary]`` becomes the primary output; the server lists it first.
    Place a monitor at a smaller x than the primary to get one left of the
    virtual-screen origin. Each monitor is one output (DUMMY0, DUMMY1, ...),
    so the monitor names are the output names. Needs root (CI runs as root).
    """

    def __init__(self, monitors: Sequence[Monitor], primary: int = 0):
        super().__init__()
        self.monitors = list(monitors)
        self.primary = primary

    def __enter__(self) -> "XorgDummy":
        try:
            right = max(m.x + m.width for m in self.monitors)
            bottom = max(m.y + m.height for m in self.monitors)
            config = os.path.join(self.scratch, "xorg.conf")
            with open(config, "w") as out:
                out.write(_DUMMY_CONFIG.format(
                    video_ram=max(64000, right * bottom * 4 // 1024 + 16000),
                    virtual_width=max(right, 640), virtual_height=max(bottom, 480)))
            config_dir = os.path.join(self.scratch, "xorg.conf.d")
            os.mkdir(config_dir)
            self._start(["Xorg", "-noreset", "-nolisten", "tcp", "-config", config,
                         "-configdir", config_dir, "-logfile",
                         os.path.join(self.scratch, "Xorg.log")], DEADLINE)
            self._lay_out()
        except BaseException:
            self.__exit__()
            raise
        return self

    def _xrandr(self, *args: str) -> str:
        return subprocess.run(["xrandr", *args], env=self.env, check=True,
                              capture_output=True, text=True).stdout

    def _lay_out(self) -> None:
        command: list[str] = []
        for index, monitor in enumerate(self.monitors):
            output = f"DUMMY{index}"
            mode = f"tessivar-{monitor.width}x{monitor.height}"
            if mode not in self._xrandr():
                # Reduced blanking keeps the clock within the dummy's limits.
                w, h = monitor.width, monitor.height
                clock = (w + 160) * (h + 30) * 60 / 1e6
                self._xrandr("--newmode", mode, f"{clock:.2f}", str(w), str(w + 48),
                             str(w + 80), str(w + 160), str(h), str(h + 3), str(h + 8),
                             str(h + 30))
            self._xrandr("--addmode", output, mode)
            command += ["--output", output, "--mode", mode, "--pos",
                        f"{monitor.x}x{monitor.y}"]
            if index == self.primary:
                command.append("--primary")
        self._xrandr(*command)
        wait_until(lambda: self._xrandr("--listactivemonitors").startswith(
            f"Monitors: {len(self.monitors)}"), message="the monitors to be active")

    def listed_monitors(self) -> list[tuple[str, Monitor]]:
        """The active monitors as the server lists them: (name, rectangle)."""
        listed = []
        for line in self._xrandr("--listactivemonitors").splitlines()[1:]:
            # " 0: +*DUMMY0 1280/339x1024/271+1024+0  DUMMY0"
            fields = line.split()
            name = fields[1].lstrip("+*")
            size, x, y = fields[2].split("+")
            width, height = (int(part.split("/")[0]) for part in size.split("x"))
            listed.append((name, Monitor(width, height, int(x), int(y))))
        return listed


class _Xlib:
    """The few libX11 calls the helpers need, through ctypes (stdlib only)."""

    def __init__(self) -> None:
        lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        p, ul, i, u = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint
        for name, result, args in [
            ("XOpenDisplay", p, [ctypes.c_char_p]),
            ("XCloseDisplay", i, [p]),
            ("XDefaultScreen", i, [p]),
            ("XRootWindow", ul, [p, i]),
            ("XDefaultVisual", p, [p, i]),
            ("XDefaultDepth", i, [p, i]),
            ("XDefaultGC", p, [p, i]),
            ("XInternAtom", ul, [p, ctypes.c_char_p, i]),
            ("XGetSelectionOwner", ul, [p, ul]),
            ("XCreatePixmap", ul, [p, ul, u, u, u]),
            ("XFreePixmap", i, [p, ul]),
            ("XCreateImage", p, [p, p, u, i, i, ctypes.c_char_p, u, u, i, i]),
            ("XPutImage", i, [p, ul, p, p, i, i, i, i, u, u]),
            ("XSetWindowBackgroundPixmap", i, [p, ul, ul]),
            ("XClearWindow", i, [p, ul]),
            ("XSync", i, [p, i]),
            ("XFree", i, [p]),
            ("XChangeProperty", i, [p, ul, ul, ul, i, i, p, i]),
            ("XGetWindowProperty", i, [p, ul, ul, ctypes.c_long, ctypes.c_long, i, ul,
                                       p, p, p, p, p]),
            ("XKillClient", i, [p, ul]),
            ("XStringToKeysym", ul, [ctypes.c_char_p]),
            ("XKeysymToKeycode", ctypes.c_ubyte, [p, ul]),
            ("XGrabKey", i, [p, i, u, ul, i, i, i]),
            ("XCreateSimpleWindow", ul, [p, ul, i, i, u, u, u, ul, ul]),
            ("XSetSelectionOwner", i, [p, ul, ul, ul]),
            ("XSetCloseDownMode", i, [p, i]),
            ("XSelectInput", i, [p, ul, ctypes.c_long]),
            ("XPending", i, [p]),
            ("XNextEvent", i, [p, p]),
        ]:
            function = getattr(lib, name)
            function.restype, function.argtypes = result, args
            setattr(self, name, function)

    @contextlib.contextmanager
    def open(self, display: str) -> Iterator[int]:
        handle = self.XOpenDisplay(display.encode())
        if not handle:
            raise RuntimeError(f"can't open X display {display}")
        try:
            yield handle
        finally:
            self.XCloseDisplay(handle)


_xlib: _Xlib | None = None


def _x() -> _Xlib:
    global _xlib
    if _xlib is None:
        _xlib = _Xlib()
    return _xlib


def selection_owner(display: str, selection: str) -> int:
    """The window owning ``selection`` (e.g. "WM_S0"), 0 when unowned."""
    x = _x()
    with x.open(display) as handle:
        return x.XGetSelectionOwner(handle, x.XInternAtom(handle, selection.encode(), 0))


@contextlib.contextmanager
def control_alt_key_held(display: str, key: str) -> Iterator[None]:
    """Another client grabs Ctrl+Alt+``key`` on the root window while the block runs."""
    x = _x()
    with x.open(display) as handle:
        root = x.XRootWindow(handle, x.XDefaultScreen(handle))
        keycode = x.XKeysymToKeycode(handle, x.XStringToKeysym(key.encode()))
        control_alt = (1 << 2) | (1 << 3)
        x.XGrabKey(handle, keycode, control_alt, root, 0, 1, 1)
        x.XSync(handle, 0)
        yield


class _ConfigureEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("above", ctypes.c_ulong), ("override_redirect", ctypes.c_int)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("configure", _ConfigureEvent), ("pad", ctypes.c_long * 24)]


@contextlib.contextmanager
def places_sent(display: str, window: int) -> Iterator[Callable[[], list[tuple[int, int]]]]:
    """While the block runs, the places in root coordinates that the window
    manager tells ``window``'s client it gave the window (ICCCM 4.1.5: the
    ConfigureNotify events it sends). The block gets a function that returns
    every place sent up to the moment it is called."""
    x = _x()
    configure_notify, structure_notify_mask = 22, 1 << 17
    places: list[tuple[int, int]] = []
    with x.open(display) as handle:
        x.XSelectInput(handle, window, structure_notify_mask)
        x.XSync(handle, 0)

        def until_now() -> list[tuple[int, int]]:
            # After the round trip every event of an earlier request is queued here.
            x.XSync(handle, 0)
            event = _Event()
            while x.XPending(handle):
                x.XNextEvent(handle, ctypes.byref(event))
                if event.type == configure_notify and event.configure.send_event:
                    places.append((event.configure.x, event.configure.y))
            return list(places)
        yield until_now


@contextlib.contextmanager
def selection_claimed(display: str, selection: str) -> Iterator[None]:
    """Another client owns ``selection`` while the block runs."""
    x = _x()
    with x.open(display) as handle:
        window = x.XCreateSimpleWindow(handle, x.XRootWindow(handle, x.XDefaultScreen(handle)), 0, 0, 1, 1, 0, 0, 0)
        x.XSetSelectionOwner(handle, x.XInternAtom(handle, selection.encode(), 0), window, 0)
        x.XSync(handle, 0)
        wait_until(lambda: selection_owner(display, selection), message=selection)
        yield


@contextlib.contextmanager
def openbox(display: str) -> Iterator[Background]:
    """Openbox on ``display``; ready once it owns the window-manager selection."""
    with Background(["openbox", "--sm-disable"], env=x_env(display)) as wm:
        wait_until(lambda: selection_owner(display, "WM_S0"), message="openbox")
        yield wm


@contextlib.contextmanager
def xcompmgr(display: str) -> Iterator[Background]:
    """A compositing manager on ``display``; ready once it owns _NET_WM_CM_S0."""
    with Background(["xcompmgr"], env=x_env(display)) as compositor:
        wait_until(lambda: selection_owner(display, "_NET_WM_CM_S0"), message="xcompmgr")
        yield compositor


@dataclass
class WaylandSession:
    runtime_dir: str  # XDG_RUNTIME_DIR, holding the Wayland socket
    wayland_display: str  # WAYLAND_DISPLAY
    display: str  # Xwayland's DISPLAY; Weston starts Xwayland on the first X client


@contextlib.contextmanager
def weston_xwayland() -> Iterator[WaylandSession]:
    """A headless Weston session with Xwayland, as a Wayland desktop runs it."""
    with tempfile.TemporaryDirectory(prefix="tessivar-weston-") as runtime:
        os.chmod(runtime, 0o700)
        log = os.path.join(runtime, "weston.log")
        socket = "wayland-tessivar"
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        argv = ["weston", "--backend=headless-backend.so", "--xwayland", f"--socket={socket}", "--idle-time=0"]
        with Background(argv, env=env, log=log) as weston:
            def x_display() -> str | None:
                with open(log) as text:
                    found = re.search(r"xserver listening on display (:\d+)", text.read())
                if not found and not weston.running():
                    with open(log) as text:
                        raise AssertionError("weston ended:\n" + text.read())
                return found.group(1) if found else None
            display = wait_until(x_display, message="Xwayland's display")
            wait_until(lambda: os.path.exists(os.path.join(runtime, socket)), message="the Wayland socket")
            yield WaylandSession(runtime, socket, display)


# sway refuses only root: it runs as the user who runs the tests, or under
# root as this uid, which needs no account.
SWAY_UID = os.getuid() or 1500


def as_user(uid: int, argv: Sequence[str]) -> list[str]:
    """``argv`` run as ``uid`` (and a group of the same number, alone); as it
    is when ``uid`` is already ours."""
    if uid == os.getuid():
        return list(argv)
    return ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups", *argv]


def give_to_sway_user(path: str) -> None:
    """``path`` belongs to SWAY_UID (it is ours already unless we are root)."""
    if SWAY_UID != os.getuid():
        os.chown(path, SWAY_UID, SWAY_UID)


def as_sway_user(argv: Sequence[str]) -> list[str]:
    """``argv`` run as SWAY_UID, as the programs of that user's session run."""
    return as_user(SWAY_UID, argv)


def executable_by_sway_user(path: str, spare_dir: str) -> str:
    """``path``, or a copy of it in ``spare_dir`` (a directory SWAY_UID can
    enter) when a directory on its way is closed to that user, as a checkout
    under root's home is."""
    if subprocess.run(as_sway_user(["test", "-x", path])).returncode == 0:
        return path
    copy = os.path.join(spare_dir, os.path.basename(path))
    shutil.copyfile(path, copy)
    os.chmod(copy, 0o755)
    return copy


@contextlib.contextmanager
def sway_headless(width: int = 1280, height: int = 800, bus: str | None = None,
                  root: str | None = None, config: str = "") -> Iterator[WaylandSession]:
    """sway, headless with software rendering, one output, no Xwayland
    (``display`` is empty); as SWAY_UID in a runtime directory of its own.
    Clients running as root still connect; :func:`sway_socket` finds its IPC
    socket for swaymsg and SWAYSOCK. ``bus``: the session bus address the
    commands of its bindings get. ``root``: a Debian root file system whose
    sway runs instead (chrooted; its runtime directory lies inside it).
    ``config``: more lines of its configuration file, as a user's."""
    with contextlib.ExitStack() as stack:
        if root:
            for mount in (["--bind", "/dev/shm", "dev/shm"], ["-t", "proc", "proc", "proc"]):
                target = os.path.join(root, mount[-1])
                if not os.path.ismount(target):
                    subprocess.run(["mount", *mount[:-1], target], check=True)
                    stack.callback(subprocess.run, ["umount", "-l", target])
        runtime = stack.enter_context(tempfile.TemporaryDirectory(prefix="tessivar-sway-",
                                                                  dir=os.path.join(root, "tmp") if root else None))
        inside = "/" + os.path.relpath(runtime, root) if root else runtime
        give_to_sway_user(runtime)
        os.chmod(runtime, 0o700)
        with open(os.path.join(runtime, "config"), "w") as file:
            file.write("xwayland disable\n"
                       f"output HEADLESS-1 resolution {width}x{height} position 0 0 bg #336699 solid_color\n"
                       + config)
        log = os.path.join(runtime, "sway.log")
        env = {"PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": inside, "HOME": inside, "WLR_BACKENDS": "headless",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        if bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = bus
        argv = as_sway_user(["sway", "-c", os.path.join(inside, "config")])
        with Background(["/usr/sbin/chroot", root, *argv] if root else argv, env=env, log=log) as sway:
            def socket() -> str | None:
                if not sway.running():
                    with open(log) as text:
                        raise AssertionError("sway ended:\n" + text.read())
                names = [name for name in os.listdir(runtime) if re.fullmatch(r"wayland-\d+", name)]
                return names[0] if names else None
            yield WaylandSession(runtime, wait_until(socket, message="sway's Wayland socket"), "")


def sway_socket(session: WaylandSession) -> str:
    """The IPC socket of the sway running ``session``."""
    def found() -> list[str]:
        return [name for name in os.listdir(session.runtime_dir) if re.fullmatch(r"sway-ipc\..*\.sock", name)]
    return os.path.join(session.runtime_dir, wait_until(found, message="sway's IPC socket")[0])


@contextlib.contextmanager
def mutter_headless(bus: str, width: int = 1280, height: int = 800) -> Iterator[WaylandSession]:
    """GNOME's compositor, mutter, headless on one virtual monitor, without
    X11 (``display`` is empty); on the session bus ``bus``, in a runtime
    directory of its own."""
    with tempfile.TemporaryDirectory(prefix="tessivar-mutter-") as runtime:
        os.chmod(runtime, 0o700)
        log = os.path.join(runtime, "mutter.log")
        socket = "wayland-tessivar"
        env = {"PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": runtime, "HOME": runtime,
               "DBUS_SESSION_BUS_ADDRESS": bus}
        argv = ["mutter", "--headless", "--wayland", "--no-x11", "--virtual-monitor", f"{width}x{height}",
                f"--wayland-display={socket}"]
        with Background(argv, env=env, log=log) as mutter:
            def listening() -> bool:
                if not mutter.running():
                    with open(log) as text:
                        raise AssertionError("mutter ended:\n" + text.read())
                return os.path.exists(os.path.join(runtime, socket))
            wait_until(listening, message="mutter's Wayland socket")
            yield WaylandSession(runtime, socket, "")


def _has_account(uid: int) -> bool:
    try:
        pwd.getpwuid(uid)
        return True
    except KeyError:
        return False


@contextlib.contextmanager
def session_bus(uid: int | None = None) -> Iterator[str]:
    """A private session D-Bus; yields its address for DBUS_SESSION_BUS_ADDRESS.

    ``uid``: the user whose bus it is, the only one it lets in (root's
    otherwise). dbus-daemon wants a name for its user: for a uid without an
    account, as SWAY_UID is, the daemon alone sees one, in a password file of
    its own mount namespace; the machine's is left as it is."""
    with tempfile.TemporaryDirectory(prefix="tessivar-bus-") as scratch:
        argv = ["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"]
        if uid is not None:
            argv = as_user(uid, argv)
        if uid is not None and not _has_account(uid):
            passwd = os.path.join(scratch, "passwd")
            with open("/etc/passwd") as system, open(passwd, "w") as private:
                private.write(system.read() + f"tessivar-session:x:{uid}:{uid}::/nonexistent:/usr/sbin/nologin\n")
            os.chmod(passwd, 0o644)
            argv = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                    'mount --bind "$0" /etc/passwd && exec "$@"', passwd, *argv]
        out = subprocess.run(argv, check=True, capture_output=True, text=True,
                             stdin=subprocess.DEVNULL).stdout.split()
        address, pid = out[0], int(out[1])
        try:
            yield address
        finally:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGTERM)
            # Forked away from us, so it cannot be reaped here: wait until it is gone.
            from harness.processes import wait_gone
            wait_gone([pid])


def move_pointer(display: str, x: int, y: int) -> None:
    """Warps the pointer to root coordinates (x, y) and waits until it is there."""
    env = x_env(display)

    def arrived() -> bool:
        out = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=env, check=True,
                             capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return (int(values["X"]), int(values["Y"])) == (x, y)

    # --sync waits for a motion event, which never comes when the pointer is
    # already there.
    if arrived():
        return
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], env=env, check=True)
    wait_until(arrived, message=f"the pointer at {x},{y}")


def test_pattern(width: int, height: int, seed: int = 0) -> tuple[int, int, bytes]:
    """A picture in which neighbouring pixels and every channel differ.

    Returns (width, height, RGB bytes, rows top to bottom). ``seed`` shifts the
    pattern, so two captures in a row can be told apart.
    """
    reds = bytes((x * 5 + seed) & 255 for x in range(width + 256))
    blues = bytes((x * 3 + seed * 7) & 255 for x in range(width + 512))
    rows = bytearray(width * height * 3)
    for y in range(height):
        row = bytearray(width * 3)
        row[0::3] = reds[y % 256: y % 256 + width]
        row[1::3] = bytes([(y * 11 + seed * 3) & 255]) * width
        row[2::3] = blues[(y * 2) % 512: (y * 2) % 512 + width]
        rows[y * width * 3:(y + 1) * width * 3] = row
    return width, height, bytes(rows)


def paint_root(display: str, width: int, height: int, rgb: bytes, x: int = 0,
               y: int = 0) -> None:
    """Makes the desktop show ``rgb`` (width x height) at (x, y); the rest black.

    The picture becomes the root window's background and the published
    wallpaper (_XROOTPMAP_ID), which compositors such as xcompmgr paint, so
    it shows with or without one (xcompmgr follows later changes only when a
    wallpaper existed as it started: paint once before starting it). It
    outlives this call; the next call frees it. Needs a 24-bit TrueColor screen with 32-bit pixels, as both servers
    here have.
    """
    if len(rgb) != width * height * 3:
        raise ValueError("rgb must hold width * height * 3 bytes")
    lib = _x()
    with lib.open(display) as handle:
        screen = lib.XDefaultScreen(handle)
        root = lib.XRootWindow(handle, screen)
        root_width, root_height = _root_size(display)
        bgrx = bytearray(root_width * root_height * 4)
        for row in range(height):
            if not 0 <= y + row < root_height:
                continue
            line = rgb[row * width * 3:(row + 1) * width * 3]
            visible = min(width, root_width - x)
            start = ((y + row) * root_width + x) * 4
            end = start + visible * 4
            bgrx[start + 0:end:4] = line[2:visible * 3:3]
            bgrx[start + 1:end:4] = line[1:visible * 3:3]
            bgrx[start + 2:end:4] = line[0:visible * 3:3]
        data = ctypes.create_string_buffer(bytes(bgrx), len(bgrx))
        depth = lib.XDefaultDepth(handle, screen)
        image = lib.XCreateImage(handle, lib.XDefaultVisual(handle, screen), depth, 2,  # ZPixmap
                                 0, data, root_width, root_height, 32, root_width * 4)
        pixmap = lib.XCreatePixmap(handle, root, root_width, root_height, depth)
        lib.XPutImage(handle, pixmap, lib.XDefaultGC(handle, screen), image, 0, 0, 0, 0,
                      root_width, root_height)
        lib.XSetWindowBackgroundPixmap(handle, root, pixmap)
        _publish_wallpaper(lib, handle, root, pixmap)
        lib.XClearWindow(handle, root)
        lib.XSync(handle, 0)
        # The data belongs to Python; only the image header is Xlib's.
        lib.XFree(image)


def _publish_wallpaper(lib: _Xlib, handle: int, root: int, pixmap: int) -> None:
    """Sets _XROOTPMAP_ID and ESETROOT_PMAP_ID as xsetroot-like tools do: the
    pixmap is kept by keeping this connection's resources after it closes,
    and the previous wallpaper's resources are freed."""
    pixmap_type = 20  # XA_PIXMAP
    esetroot = lib.XInternAtom(handle, b"ESETROOT_PMAP_ID", 0)
    actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
    count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    if lib.XGetWindowProperty(handle, root, esetroot, 0, 1, 0, pixmap_type,
                              ctypes.byref(actual_type), ctypes.byref(actual_format),
                              ctypes.byref(count), ctypes.byref(after),
                              ctypes.byref(data)) == 0 and data.value:
        if actual_type.value == pixmap_type and count.value == 1:
            lib.XKillClient(handle, ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0])
        lib.XFree(data)
    value = ctypes.c_ulong(pixmap)
    for name in (b"_XROOTPMAP_ID", b"ESETROOT_PMAP_ID"):
        lib.XChangeProperty(handle, root, lib.XInternAtom(handle, name, 0), pixmap_type, 32,
                            0, ctypes.byref(value), 1)  # PropModeReplace
    lib.XSetCloseDownMode(handle, 1)  # RetainPermanent


def _root_size(display: str) -> tuple[int, int]:
    out = subprocess.run(["xdpyinfo"], env=x_env(display), check=True, capture_output=True,
                         text=True).stdout
    for line in out.splitlines():
        if "dimensions:" in line:
            width, height = line.split()[1].split("x")
            return int(width), int(height)
    raise RuntimeError("xdpyinfo reported no screen size")


def grab_screen(display: str, path: str) -> None:
    """Saves the whole root window to ``path`` with ImageMagick's ``import``."""
    subprocess.run(["import", "-window", "root", path], env=x_env(display), check=True)


@dataclass
class Png:
    """A decoded PNG: chunk types in file order, IHDR fields, RGBA pixels."""
    chunks: list[str]
    width: int
    height: int
    bit_depth: int
    colour_type: int
    compression: int
    filter_method: int
    interlace: int
    rgba: bytes

    def pixel(self, x: int, y: int) -> tuple[int, int, int, int]:
        at = (y * self.width + x) * 4
        return tuple(self.rgba[at:at + 4])  # type: ignore[return-value]


def read_png(path: str) -> Png:
    """Reads a PNG: the layout by hand (chunk list, CRCs, IHDR), the pixels
    through ImageMagick (libpng), an independent decoder."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: no PNG signature")
    chunks, at, ihdr = [], 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise ValueError(f"{path}: bad CRC in {kind!r}")
        chunks.append(kind.decode("latin-1"))
        if kind == b"IHDR":
            ihdr = body
        at += 12 + length
    width, height, depth, colour, compression, filter_method, interlace = struct.unpack(
        ">IIBBBBB", ihdr)
    rgba = subprocess.run(["convert", f"png:{path}", "-depth", "8", "rgba:-"], check=True,
                          capture_output=True).stdout
    return Png(chunks, width, height, depth, colour, compression, filter_method, interlace,
               rgba)


def have(program: str) -> bool:
    """Whether ``program`` is on PATH."""
    return shutil.which(program) is not None
