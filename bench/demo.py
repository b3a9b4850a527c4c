#!/usr/bin/env python3
"""The lens at work on a private desktop, recorded as PNG frames and a GIF.

Starts build/tessivar on a headless desktop (Xvfb, openbox, xcompmgr, session
bus) whose wallpaper is a realistic desktop picture, then plays the story with
real input: Ctrl+Alt+A at the cursor, the wheel zooms in, the lens follows the
cursor over prose, code and a photo, a click freezes it, Ctrl+Alt+A hides it.
Each frame is taken once the lens holds still.

    scripts/demo [OUTPUT_DIR]        (default build/demo)
    --picture PATH  also write a crop of one frame there (docs/lens.png)
"""

from __future__ import annotations

import argparse
import os
import subprocess
import sys
import tempfile

import benchlib
from benchlib import harness, x
from lens_bench import Lens, Probe

WIDTH, HEIGHT = 1600, 900


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", default=os.path.join(harness.build_dir(), "demo"))
    parser.add_argument("--picture", help="write a crop of the lens over prose here")
    args = parser.parse_args()
    os.makedirs(args.output, exist_ok=True)
    frames: list[str] = []

    with tempfile.TemporaryDirectory(prefix="tessivar-demo-") as work:
        picture = benchlib.desktop_picture(WIDTH, HEIGHT, work)
        with benchlib.desktop(WIDTH, HEIGHT, picture) as desktop:
            probe = Probe(desktop.env)
            raw = os.path.join(work, "screen.bgrx")

            def still_screen() -> None:
                previous = [b""]

                def same() -> bool:
                    probe.ask("grab", 0, 0, WIDTH, HEIGHT, raw)
                    with open(raw, "rb") as f:
                        current = f.read()
                    unchanged = current == previous[0]
                    previous[0] = current
                    return unchanged
                harness.wait_until(same, message="the screen to hold still")

            def frame(name: str) -> str:
                still_screen()
                path = os.path.join(args.output, f"{len(frames):02d}-{name}.png")
                subprocess.run(["convert", "-size", f"{WIDTH}x{HEIGHT}", "-depth", "8", f"bgra:{raw}",
                                "-alpha", "off", path], check=True)
                frames.append(path)
                return path

            def pointer(px: int, py: int) -> None:
                harness.move_pointer(desktop.display, px, py)

            pointer(560, 300)
            with desktop.program() as program:
                lens = Lens(desktop, probe, program.process.pid)
                frame("desktop")
                lens.toggle(True)
                frame("toggled-on")
                x(desktop.env, "xdotool", "click", "--repeat", "8", "--delay", "30", "4")  # about two levels
                harness.wait_until(lambda: lens.geometry()[2] >= 560, message="the lens zoomed in")
                prose = frame("zoomed-over-prose")
                for name, (px, py) in [("following-prose", (760, 420)), ("over-code", (1270, 760)),
                                       ("over-the-photo", (1250, 300)), ("sidebar", (150, 330))]:
                    pointer(px, py)
                    frame(name)
                x(desktop.env, "xdotool", "click", "1")
                pointer(420, 520)
                frame("frozen-by-a-click")
                x(desktop.env, "xdotool", "click", "1")
                frame("following-again")
                lens.toggle(False)
                frame("toggled-off")
                if args.picture:
                    # The lens over prose, with some desktop around it.
                    crop = "760x420+180+90"
                    subprocess.run(["convert", prose, "-crop", crop, "+repage", "-strip", args.picture],
                                   check=True)
            probe.close()

    gif = os.path.join(args.output, "lens.gif")
    subprocess.run(["convert", "-delay", "90", "-loop", "0", *frames, "-resize", "50%", "-layers", "Optimize",
                    gif], check=True)
    print(f"{len(frames)} frames and {gif} in {args.output}")
    if args.picture:
        print(f"picture: {args.picture}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
