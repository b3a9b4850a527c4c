#!/usr/bin/env python3
"""Sets a known test pattern as the desktop wallpaper and keeps it there.

Unlike a bare root background, a wallpaper published through _XROOTPMAP_ID is
what a compositor such as xcompmgr paints behind the windows, so both the
screen and a capture of it show the pattern. The pixmap lives as long as this
process. Run: python3 wallpaper.py DISPLAY SEED; prints READY when shown.
"""
import ctypes
import ctypes.util
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import harness  # noqa: E402


def main() -> None:
    display_name, seed = sys.argv[1], int(sys.argv[2])
    lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    p, ul, i, u = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint
    for name, result, args in [
        ("XOpenDisplay", p, [ctypes.c_char_p]), ("XDefaultScreen", i, [p]), ("XRootWindow", ul, [p, i]),
        ("XDefaultVisual", p, [p, i]), ("XDefaultDepth", i, [p, i]), ("XDefaultGC", p, [p, i]),
        ("XDisplayWidth", i, [p, i]), ("XDisplayHeight", i, [p, i]),
        ("XCreatePixmap", ul, [p, ul, u, u, u]), ("XCreateImage", p, [p, p, u, i, i, ctypes.c_char_p, u, u, i, i]),
        ("XPutImage", i, [p, ul, p, p, i, i, i, i, u, u]), ("XSetWindowBackgroundPixmap", i, [p, ul, ul]),
        ("XClearWindow", i, [p, ul]), ("XSync", i, [p, i]), ("XInternAtom", ul, [p, ctypes.c_char_p, i]),
        ("XChangeProperty", i, [p, ul, ul, ul, i, i, ctypes.c_void_p, i]),
    ]:
        function = getattr(lib, name)
        function.restype, function.argtypes = result, args

    handle = lib.XOpenDisplay(display_name.encode())
    screen = lib.XDefaultScreen(handle)
    root = lib.XRootWindow(handle, screen)
    width, height = lib.XDisplayWidth(handle, screen), lib.XDisplayHeight(handle, screen)
    _, _, rgb = harness.test_pattern(width, height, seed)
    bgrx = bytearray(width * height * 4)
    bgrx[0::4], bgrx[1::4], bgrx[2::4] = rgb[2::3], rgb[1::3], rgb[0::3]
    data = ctypes.create_string_buffer(bytes(bgrx), len(bgrx))
    depth = lib.XDefaultDepth(handle, screen)
    image = lib.XCreateImage(handle, lib.XDefaultVisual(handle, screen), depth, 2, 0, data, width, height, 32,
                             width * 4)
    pixmap = lib.XCreatePixmap(handle, root, width, height, depth)
    lib.XPutImage(handle, pixmap, lib.XDefaultGC(handle, screen), image, 0, 0, 0, 0, width, height)
    lib.XSetWindowBackgroundPixmap(handle, root, pixmap)
    lib.XClearWindow(handle, root)
    pixmap_id = ctypes.c_ulong(pixmap)
    for atom in (b"_XROOTPMAP_ID", b"ESETROOT_PMAP_ID"):
        lib.XChangeProperty(handle, root, lib.XInternAtom(handle, atom, 0), 20,  # XA_PIXMAP
                            32, 0, ctypes.byref(pixmap_id), 1)  # PropModeReplace
    lib.XSync(handle, 0)
    print("READY", flush=True)
    signal.pause()


if __name__ == "__main__":
    main()
