"""Pictures for the Wayland tests: wallpapers written as PNG files for the
compositor's background, and the lens found where a screen grab differs
from the wallpaper."""

from __future__ import annotations

import struct
import zlib

import harness


def write_png(path: str, width: int, height: int, rgb: bytes) -> None:
    rows = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))
    def chunk(kind: bytes, body: bytes) -> bytes:
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                   chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def lens_rect(grab: harness.Png, wallpaper: harness.Png) -> tuple[int, int, int, int] | None:
    """The bounding box of what differs from ``wallpaper``: the lens over it."""
    row = grab.width * 4
    rows = [y for y in range(grab.height) if grab.rgba[y * row:(y + 1) * row] != wallpaper.rgba[y * row:(y + 1) * row]]
    if not rows:
        return None
    # The middle row: clear of the rounded corners.
    middle = rows[len(rows) // 2]
    xs = [x for x in range(grab.width) if grab.pixel(x, middle) != wallpaper.pixel(x, middle)]
    return xs[0], rows[0], xs[-1] - xs[0] + 1, rows[-1] - rows[0] + 1
