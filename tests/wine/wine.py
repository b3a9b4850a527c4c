"""Running the Windows build under Wine against a real X server.

One private WINEPREFIX, kept in the Windows build directory because creating
it takes a while; the tests that use it hold a CTest resource lock. A
:func:`session` runs one wineserver for one X server and kills everything in
the prefix when it ends, so no Wine process outlives its X server.
"""

from __future__ import annotations

import contextlib
import ctypes
import os
import select
import subprocess
import tempfile
import threading
import unittest
from typing import Iterator

import harness

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))
WIN_BUILD = os.environ.get("TESSIVAR_WIN_BUILD") or os.path.join(TOP, "build-win")
PREFIX = os.path.join(WIN_BUILD, "wine-prefix")
EXE = os.path.join(WIN_BUILD, "tessivar.exe")
DISPLAY_PROBE = os.path.join(WIN_BUILD, "probes", "display_probe.exe")
SHELL_PROBE = os.path.join(WIN_BUILD, "probes", "shell_probe.exe")

# Text written into .reg files: UTF-16, so any letter survives.
REG_HEADER = "Windows Registry Editor Version 5.00\r\n\r\n"


def wine_env(display: str | None, prefix: str = PREFIX) -> dict[str, str]:
    env = harness.x_env(display) if display else dict(os.environ)
    env.update({
        "WINEPREFIX": prefix,
        "WINEDEBUG": "-all",
        # No Mono or Gecko installers, no desktop menu entries.
        "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
        # Command lines and file names reach Wine as UTF-8.
        "LC_ALL": "C.UTF-8",
    })
    return env


def windows_path(unix_path: str, prefix: str = PREFIX) -> str:
    """The Windows form of a path below the prefix's drive C."""
    drive_c = os.path.join(prefix, "drive_c")
    relative = os.path.relpath(unix_path, drive_c)
    assert not relative.startswith(".."), f"{unix_path} is not on drive C"
    return "C:\\" + relative.replace("/", "\\")


def reg_string(text: str) -> str:
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def import_reg(env: dict[str, str], body: str) -> None:
    prefix = env["WINEPREFIX"]
    path = os.path.join(prefix, "drive_c", "tessivar-test.reg")
    with open(path, "w", encoding="utf-16") as out:
        out.write(REG_HEADER + body)
    # regedit has been seen to fail once in a long series for no visible
    # reason; a second import of the same file is harmless.
    for attempt in range(3):
        with tempfile.TemporaryFile() as err:
            done = subprocess.run(["wine", "regedit", "/s", windows_path(path, prefix)], env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                                  timeout=harness.DEADLINE)
            if done.returncode == 0:
                break
            err.seek(0)
            message = err.read().decode("utf-8", "replace")
    else:
        raise RuntimeError(f"regedit failed with {done.returncode}: {message}")
    os.remove(path)


def ensure_prefix(prefix: str = PREFIX) -> None:
    """Creates the prefix once: wineboot, then crashes exit at once instead
    of opening the debugger."""
    ready = os.path.join(prefix, ".tessivar-ready")
    if os.path.exists(ready):
        return
    env = wine_env(None, prefix)
    env.pop("DISPLAY", None)
    subprocess.run(["wineboot", "--init"], env=env, check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    import_reg(env, "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug]\r\n"
                    '"Debugger"=""\r\n"Auto"="1"\r\n')
    subprocess.run(["wineserver", "--wait"], env=env, check=True, timeout=300)
    open(ready, "w").close()


class Session:
    """Wine on one X server: runs programs, sets the temporary directory."""

    def __init__(self, display: str, prefix: str = PREFIX):
        self.display = display
        self.prefix = prefix
        self.env = wine_env(display, prefix)

    def run(self, exe: str, *args: str, timeout: float = harness.DEADLINE) -> subprocess.CompletedProcess:
        """Runs to the end. Output goes through files, not pipes: a Wine
        service started on the way would hold a pipe open after the exit."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            process = subprocess.Popen(["wine", exe, *args], env=self.env, stdin=subprocess.DEVNULL,
                                       stdout=out, stderr=err)
            try:
                code = process.wait(timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                raise
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(process.args, code, out.read().decode("utf-8", "replace"),
                                               err.read().decode("utf-8", "replace"))

    def lines(self, exe: str, *args: str) -> list[str]:
        """stdout lines of a run that must succeed."""
        done = self.run(exe, *args)
        assert done.returncode == 0, f"{exe} {args} ended with {done.returncode}: {done.stderr}"
        return done.stdout.splitlines()

    def start(self, exe: str, *args: str) -> "harness.shell.Program":
        """A program that runs on while the test drives it (stdout lines are
        collected as they come)."""
        from harness.shell import Program
        return Program(["wine", exe, *args], self.env)

    def set_temp_directory(self, unix_path: str) -> str:
        """Points TEMP and TMP of programs started from now on at a
        directory on drive C (which need not exist); returns its Windows path."""
        path = windows_path(unix_path, self.prefix)
        import_reg(self.env, "[HKEY_CURRENT_USER\\Environment]\r\n"
                             f'"TEMP"={reg_string(path)}\r\n"TMP"={reg_string(path)}\r\n')
        return path


@contextlib.contextmanager
def session(display: str, prefix: str = PREFIX) -> Iterator[Session]:
    """``prefix``: the tests' shared one unless a test needs its own."""
    ensure_prefix(prefix)
    env = wine_env(display, prefix)
    # A server left from an interrupted run would still speak to its old display.
    subprocess.run(["wineserver", "--kill"], env=env, timeout=harness.DEADLINE)
    with harness.Background(["wineserver", "--foreground", "--persistent"], env=env):
        try:
            # The first program starts Wine's services and its desktop process;
            # they must not inherit a test's pipes.
            subprocess.run(["wine", DISPLAY_PROBE, "displays"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=harness.DEADLINE)
            yield Session(display, prefix)
        finally:
            # Every process of this prefix, explorer included, ends with the server.
            subprocess.run(["wineserver", "--kill"], env=env, timeout=harness.DEADLINE)


def xdotool(display: str, *args: str) -> str:
    return subprocess.run(["xdotool", *args], env=harness.x_env(display), capture_output=True,
                          text=True, timeout=harness.DEADLINE).stdout


def visible_windows(display: str, *criteria: str) -> list[int]:
    return [int(w) for w in xdotool(display, "search", "--onlyvisible", *criteria).split()]


# Wine's own notification-area window (there is no desktop tray here): Wine 8
# names it; Wine 10's has no name, only explorer.exe's class.
TRAY_NAME = "Wine System Tray"
TRAY_CLASS = "explorer.exe"


def is_tray(name: str | None, wm_class: str | None) -> bool:
    return name == TRAY_NAME or (not name and wm_class == TRAY_CLASS)


def tray_window(display: str, visible: bool = True) -> int | None:
    """Wine's notification-area window, if it exists (and is shown)."""
    found = xdotool(display, "search", *(["--onlyvisible"] if visible else []), "--class",
                    f"^{TRAY_CLASS}$").split()
    for window in found:
        if is_tray(xdotool(display, "getwindowname", window).rstrip("\n"), TRAY_CLASS):
            return int(window)
    return None


class MapWatcher:
    """Records every top-level X window mapped while it runs, from the moment
    the constructor returns, and whether one was Wine's tray (Wine's own
    windows, its tray among them, may be gone by the time a test asks)."""

    _MAP_NOTIFY = 19
    _SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

    def __init__(self, display: str):
        self.mapped: list[int] = []
        self.tray_shown = False
        lib = ctypes.CDLL("libX11.so.6")
        p, ul, i = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int
        for name, result, args in [("XOpenDisplay", p, [ctypes.c_char_p]), ("XCloseDisplay", i, [p]),
                                   ("XDefaultRootWindow", ul, [p]), ("XSelectInput", i, [p, ul, ctypes.c_long]),
                                   ("XSync", i, [p, i]), ("XPending", i, [p]), ("XNextEvent", i, [p, p]),
                                   ("XConnectionNumber", i, [p]),
                                   ("XFetchName", i, [p, ul, ctypes.POINTER(ctypes.c_char_p)]),
                                   ("XGetClassHint", i, [p, ul, ctypes.POINTER(p * 2)]),
                                   ("XFree", i, [p])]:
            function = getattr(lib, name)
            function.restype, function.argtypes = result, args
        self._lib = lib
        # A window may be gone before its name is read: that error is no reason to end the test.
        handler_type = ctypes.CFUNCTYPE(i, p, p)
        self._ignore_errors = handler_type(lambda display, event: 0)
        lib.XSetErrorHandler.restype, lib.XSetErrorHandler.argtypes = p, [handler_type]
        lib.XSetErrorHandler(self._ignore_errors)
        self._handle = lib.XOpenDisplay(display.encode())
        if not self._handle:
            raise RuntimeError(f"can't open {display}")
        lib.XSelectInput(self._handle, lib.XDefaultRootWindow(self._handle), self._SUBSTRUCTURE_NOTIFY_MASK)
        lib.XSync(self._handle, 0)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def _drain(self) -> None:
        event = ctypes.create_string_buffer(192)  # sizeof(XEvent)
        while self._lib.XPending(self._handle):
            self._lib.XNextEvent(self._handle, event)
            if int.from_bytes(event.raw[0:4], "little") == self._MAP_NOTIFY:
                # XMapEvent: type, serial, send_event, display, event, window.
                window = int.from_bytes(event.raw[40:48], "little")
                self.mapped.append(window)
                name = self._text(self._lib.XFetchName, window)
                hint = (ctypes.c_void_p * 2)()  # XClassHint: the instance's name, the class
                wm_class = None
                if self._lib.XGetClassHint(self._handle, window, ctypes.byref(hint)):
                    wm_class = ctypes.string_at(hint[1]).decode("utf-8", "replace") if hint[1] else None
                    for part in hint:
                        if part:
                            self._lib.XFree(part)
                self.tray_shown = self.tray_shown or is_tray(name, wm_class)

    def _text(self, fetch, window: int) -> str | None:
        text = ctypes.c_char_p()
        if not fetch(self._handle, window, ctypes.byref(text)) or text.value is None:
            return None
        value = text.value.decode("utf-8", "replace")
        self._lib.XFree(ctypes.cast(text, ctypes.c_void_p))
        return value

    def _watch(self) -> None:
        fd = self._lib.XConnectionNumber(self._handle)
        while not self._stop.is_set():
            select.select([fd], [], [], 0.05)
            self._drain()

    def close(self) -> None:
        """Stops watching; every map the server made before this call is in
        ``mapped`` afterwards (the round trip flushes the event queue)."""
        self._stop.set()
        self._thread.join()
        self._lib.XSync(self._handle, 0)
        self._drain()
        self._lib.XCloseDisplay(self._handle)

    def __enter__(self) -> "MapWatcher":
        return self

    def __exit__(self, *exc) -> None:
        self.close()


class OnXvfb(unittest.TestCase):
    """A test class whose tests share one Xvfb of WIDTH x HEIGHT and one Wine session."""

    WIDTH, HEIGHT = 1280, 800

    @classmethod
    def setUpClass(cls):
        # Class clean-ups run when the set-up fails half way too: a Wine
        # session that cannot start leaves no X server behind.
        cls.x = cls.enterClassContext(harness.Xvfb(cls.WIDTH, cls.HEIGHT))
        cls.session = cls.enterClassContext(session(cls.x.display))
