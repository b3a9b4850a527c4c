"""KDE Plasma's compositor, headless, for the KWin tests.

KWin serves its screenshot service, and its fake input, only to programs that
an installed .desktop file names by path; the session carries those files in
a data directory of its own, written before KWin starts (KWin reads them once
into its service cache). The packaged kwin_wayland carries a file capability
this sandbox refuses, so a copy runs, still named kwin_wayland.
"""

from __future__ import annotations

import contextlib
import dataclasses
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from typing import Iterator

from gi.repository import Gio, GLib

import harness

SCREENSHOT = "org.kde.KWin.ScreenShot2"
SHORTCUTS = "org.kde.kglobalaccel"


@dataclasses.dataclass
class KwinSession:
    env: dict[str, str]  # for its clients: the Wayland socket and the session bus
    output: str  # the one output's name


def desktop_file(directory: str, name: str, executable: str, key: str, value: str) -> None:
    with open(os.path.join(directory, f"{name}.desktop"), "w") as file:
        file.write(f"[Desktop Entry]\nType=Application\nName={name}\nExec={executable}\nNoDisplay=true\n"
                   f"{key}={value}\n")


def major_version() -> int:
    """The installed KWin's major version: 5 on Debian 12, 6 on Debian 13."""
    version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "kwin-wayland"], capture_output=True,
                             text=True).stdout
    return int(version.split(":")[-1].split(".")[0])


def service_cache_builder() -> str:
    """KDE Frameworks' service cache builder: kbuildsycoca6 beside KWin 6."""
    return shutil.which("kbuildsycoca6") or "kbuildsycoca5"


def name_owned(env: dict[str, str], name: str) -> bool:
    done = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                           "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", name],
                          env=env, capture_output=True, text=True)
    return done.stdout.strip() == "(true,)"


@contextlib.contextmanager
def kwin_headless(width: int, height: int, screenshot_for: list[str], fake_input_for: list[str]) -> Iterator[KwinSession]:
    """KWin on its virtual backend with one output of ``width`` x ``height``,
    its own session bus, and .desktop files granting the screenshot service to
    the executables ``screenshot_for`` and this interpreter (for
    :func:`screenshot`), and fake input to ``fake_input_for``. Skips the test
    where KWin cannot serve them: KWin 6 offers its screenshot service only
    when it composites with OpenGL, which needs a GPU's render node."""
    if major_version() >= 6 and not glob.glob("/dev/dri/renderD*"):
        raise unittest.SkipTest("KWin 6 serves screenshots only with OpenGL: this machine has no /dev/dri render node")
    with contextlib.ExitStack() as stack:
        top = stack.enter_context(tempfile.TemporaryDirectory(prefix="tessivar-kwin-"))
        applications = os.path.join(top, "share", "applications")
        os.makedirs(applications)
        for index, executable in enumerate([os.path.realpath(sys.executable), *screenshot_for]):
            desktop_file(applications, f"screenshot-{index}", executable, "X-KDE-DBUS-Restricted-Interfaces",
                         SCREENSHOT)
        for index, executable in enumerate(fake_input_for):
            desktop_file(applications, f"input-{index}", executable, "X-KDE-Wayland-Interfaces",
                         "org_kde_kwin_fake_input")
        runtime = os.path.join(top, "runtime")
        os.mkdir(runtime, 0o700)
        kwin = os.path.join(top, "kwin_wayland")
        shutil.copyfile(shutil.which("kwin_wayland"), kwin)
        os.chmod(kwin, 0o755)
        env = {"PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": runtime, "HOME": top,
               "XDG_CONFIG_HOME": os.path.join(top, "config"), "XDG_CACHE_HOME": os.path.join(top, "cache"),
               "XDG_DATA_DIRS": f"{os.path.join(top, 'share')}:/usr/share",
               "DBUS_SESSION_BUS_ADDRESS": stack.enter_context(harness.session_bus())}
        # The service cache built before KWin asks it, so KWin never waits on a rebuild.
        subprocess.run([service_cache_builder(), "--noincremental"], env=env, check=True, capture_output=True)
        argv = [kwin, "--virtual", "--width", str(width), "--height", str(height), "--socket", "wayland-kwin"]
        log = os.path.join(top, "kwin.log")
        compositor = stack.enter_context(
            harness.Background(argv, env={**env, "QT_QPA_PLATFORM": "offscreen"}, log=log))

        session = KwinSession({**env, "WAYLAND_DISPLAY": "wayland-kwin", "XDG_SESSION_TYPE": "wayland"}, "Virtual-0")

        def ready() -> bool:
            if not compositor.running():
                with open(log) as text:
                    raise AssertionError("kwin_wayland ended:\n" + text.read())
            if not (os.path.exists(os.path.join(runtime, "wayland-kwin")) and
                    all(name_owned(env, name) for name in (SCREENSHOT, SHORTCUTS))):
                return False
            # Now and then KWin starts with a service cache that lacks the
            # entries above (every caller refused) and keeps it until the
            # cache is rebuilt, as a desktop's kded would do.
            try:
                screenshot(session)
                return True
            except GLib.Error as error:
                if "NoAuthorized" not in error.message:
                    raise
                subprocess.run([service_cache_builder()], env=env, check=True, capture_output=True)
                return False
        harness.wait_until(ready, message="KWin's socket, shortcuts, and screenshot service granting this test")
        try:
            yield session
        except BaseException:
            with open(log, errors="replace") as text:
                print("KWin's log:\n" + text.read()[-4000:], file=sys.stderr)
            raise


def screenshot(session: KwinSession) -> harness.Png:
    """What KWin's output shows, through its screenshot service."""
    bus = Gio.DBusConnection.new_for_address_sync(
        session.env["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    reading, writing = os.pipe()
    fds = Gio.UnixFDList.new()
    handle = fds.append(writing)
    os.close(writing)
    try:
        options = {"include-cursor": GLib.Variant("b", False), "native-resolution": GLib.Variant("b", True)}
        results, _ = bus.call_with_unix_fd_list_sync(
            SCREENSHOT, "/org/kde/KWin/ScreenShot2", SCREENSHOT, "CaptureScreen",
            GLib.Variant("(sa{sv}h)", (session.output, options, handle)), GLib.VariantType("(a{sv})"),
            Gio.DBusCallFlags.NONE, int(harness.DEADLINE * 1000), fds, None)
        del fds  # our copy of the writing end: KWin's closing it ends the read
        picture = results.unpack()[0]
        data = bytearray()
        while chunk := os.read(reading, 1 << 20):
            data += chunk
    finally:
        os.close(reading)
        bus.close_sync(None)
    width, height, stride = picture["width"], picture["height"], picture["stride"]
    assert picture["format"] in (4, 5, 6), picture  # 0xAARRGGBB words: bytes blue, green, red, alpha
    rgba = bytearray(width * height * 4)
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        rgba[y * width * 4:(y + 1) * width * 4] = row
        rgba[y * width * 4 + 0:(y + 1) * width * 4:4] = row[2::4]
        rgba[y * width * 4 + 2:(y + 1) * width * 4:4] = row[0::4]
        rgba[y * width * 4 + 3:(y + 1) * width * 4:4] = b"\xff" * width
    return harness.Png([], width, height, 8, 6, 0, 0, 0, bytes(rgba))
