#!/usr/bin/env python3
"""Turns the committed icon PNGs into the raw RGBA images the host embeds.

Usage: embed_icons.py ICONS_DIR OUT_CPP
"""
import struct
import sys
import zlib
from pathlib import Path


def decode_png_rgba(data: bytes) -> tuple[int, int, bytes]:
    """Decodes a non-interlaced 8-bit RGBA PNG (what the icons are saved as)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert (depth, colour, interlace) == (8, 6, 0), "icons must be 8-bit RGBA, not interlaced"
    raw, stride, out, prev = zlib.decompress(idat), width * 4, bytearray(), bytearray(width * 4)
    for row in range(height):
        kind = raw[row * (stride + 1)]
        line = bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line
        prev = line
    return width, height, bytes(out)


def main() -> None:
    icons, out = Path(sys.argv[1]), Path(sys.argv[2])
    parts = ['#include "icons.hpp"', "", "namespace tessivar {", "namespace {"]
    for name, size in (("window", 16), ("tray", 512)):
        width, height, rgba = decode_png_rgba((icons / f"icon-{size}.png").read_bytes())
        assert (width, height) == (size, size)
        body = ",".join(str(b) for b in rgba)
        parts.append(f"const unsigned char {name}_pixels[{len(rgba)}] = {{{body}}};")
    parts += [
        "}  // namespace",
        "const IconImage window_icon{16, 16, {reinterpret_cast<const std::byte*>(window_pixels), sizeof window_pixels}};",
        "const IconImage tray_icon{512, 512, {reinterpret_cast<const std::byte*>(tray_pixels), sizeof tray_pixels}};",
        "}  // namespace tessivar",
        "",
    ]
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text("\n".join(parts))


if __name__ == "__main__":
    main()
