#!/usr/bin/env python3
"""Capture benchmark: in-process update_screenshot against scrot and maim.

For each screen size it makes a realistic desktop picture with ImageMagick
(flat UI, text, a photo-like region), shows it full screen on a private Xvfb,
then runs rounds that interleave one in-process capture (a long-lived
build/bench/capture_bench, so buffers and the shared segment are reused as in
the host) with one `scrot` and one `maim` process. Prints medians, ratios and
file sizes.

    python3 bench/capture_bench.py [--build build] [--rounds 15] [--sizes 1920x1080,3840x2160]
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import harness  # noqa: E402

FONT = "DejaVu-Sans"
MONO = "DejaVu-Sans-Mono"
WORDS = ("the capture of a monitor under the cursor runs on the main thread while the lens "
         "waits for its picture and every frame moves the window toward the pointer with "
         "smoothing zoom levels wheel click freeze follow tray icon quit hotkey page host "
         "command answer display list device pixels scale factor temporary directory").split()


def make_screen(path: str, width: int, height: int, workdir: str) -> None:
    """A desktop-like picture: title bar, sidebar, text, buttons and a photo."""
    rng = random.Random(width * 31 + height)
    s = width / 1920  # scale everything with the screen

    def px(value: float) -> int:
        return max(1, round(value * s))

    photo_w, photo_h = px(620), px(420)
    photo = os.path.join(workdir, "photo.png")
    # A fractal "landscape", softened like a photograph.
    subprocess.run(["convert", "-seed", "7", "-size", f"{photo_w}x{photo_h}",
                    "plasma:skyblue-forestgreen", "-blur", "0x1.2", "-attenuate", "0.4",
                    "+noise", "Gaussian", photo], check=True)

    draw = [
        "-fill", "#2b2b2b", "-draw", f"rectangle 0,0 {width},{px(36)}",
        "-fill", "#e6e8ee", "-draw", f"rectangle 0,{px(36)} {px(300)},{height}",
        "-fill", "#3a7bd5", "-draw", f"rectangle 0,{height - px(48)} {width},{height}",
    ]
    for item in range(24):
        y = px(60 + item * 34)
        if y > height - px(80):
            break
        draw += ["-fill", "#c9d3e6" if item == 3 else "#e6e8ee", "-draw",
                 f"rectangle {px(8)},{y - px(6)} {px(292)},{y + px(24)}",
                 "-fill", rng.choice(["#d9534f", "#5cb85c", "#f0ad4e", "#5bc0de"]), "-draw",
                 f"circle {px(28)},{y + px(9)} {px(36)},{y + px(9)}",
                 "-fill", "#333333", "-font", FONT, "-pointsize", str(px(14)), "-annotate",
                 f"+{px(48)}+{y + px(14)}", " ".join(rng.choice(WORDS) for _ in range(3))]
    # A document: prose on white.
    draw += ["-fill", "white", "-draw",
             f"rectangle {px(330)},{px(100)} {px(1230)},{height - px(60)}",
             "-fill", "#222222", "-font", FONT, "-pointsize", str(px(15))]
    for line, y in enumerate(range(px(124), height - px(70), px(22))):
        words = " ".join(rng.choice(WORDS) for _ in range(rng.randint(8, 15)))
        draw += ["-annotate", f"+{px(345)}+{y}", words.capitalize() + "."]
    # An editor: code on dark grey.
    draw += ["-fill", "#1e1e1e", "-draw",
             f"rectangle {width - px(600)},{px(560)} {width - px(40)},{height - px(60)}",
             "-fill", "#d4d4d4", "-font", MONO, "-pointsize", str(px(13))]
    for line, y in enumerate(range(px(580), height - px(70), px(18))):
        code = (f"{line + 1:3}  {'    ' * rng.randint(0, 3)}{rng.choice(WORDS)}_"
                f"{rng.choice(WORDS)}({rng.choice(WORDS)}, {rng.randint(0, 4096)});")
        draw += ["-annotate", f"+{width - px(590)}+{y}", code]
    for button in range(5):
        x = px(340 + button * 130)
        draw += ["-fill", "#f7f7f7", "-stroke", "#b0b0b0", "-draw",
                 f"roundrectangle {x},{px(50)} {x + px(118)},{px(84)} {px(6)},{px(6)}",
                 "-stroke", "none", "-fill", "#222222", "-font", FONT, "-pointsize", str(px(14)),
                 "-annotate", f"+{x + px(18)}+{px(73)}", rng.choice(WORDS).capitalize()]
    subprocess.run(["convert", "-size", f"{width}x{height}", "xc:#f3f3f3", *draw,
                    photo, "-geometry", f"+{width - px(660)}+{px(100)}", "-composite",
                    "-depth", "8", f"rgb:{path}"], check=True)


def timed(argv, env) -> float:
    start = time.perf_counter()
    subprocess.run(argv, env=env, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def bench_size(width: int, height: int, rounds: int, program: str, keep: str | None) -> dict:
    with tempfile.TemporaryDirectory(prefix="tessivar-bench-") as work:
        raw = os.path.join(work, "screen.rgb")
        make_screen(raw, width, height, work)
        with open(raw, "rb") as f:
            rgb = f.read()
        with harness.Xvfb(width, height) as x:
            harness.paint_root(x.display, width, height, rgb)
            if keep:
                harness.grab_screen(x.display, os.path.join(keep, f"screen-{width}x{height}.png"))
            env = harness.x_env(x.display, TMPDIR=work)
            ours_png = os.path.join(work, "screenshot.png")
            scrot_png = os.path.join(work, "scrot.png")
            maim_png = os.path.join(work, "maim.png")
            ours = subprocess.Popen([program], env=env, stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, text=True)
            times = {"ours": [], "scrot": [], "maim": []}
            try:
                for round_ in range(rounds + 1):
                    start = time.perf_counter()
                    ours.stdin.write("capture\n")
                    ours.stdin.flush()
                    answer = ours.stdout.readline()
                    elapsed = time.perf_counter() - start
                    if not answer:
                        raise RuntimeError("capture_bench ended")
                    scrot = timed(["scrot", "--overwrite", scrot_png], env)
                    maim = timed(["maim", maim_png], env)
                    if round_ == 0:
                        continue  # warm-up: first page faults, first segment
                    times["ours"].append(elapsed)
                    times["scrot"].append(scrot)
                    times["maim"].append(maim)
            finally:
                ours.stdin.close()
                ours.wait()
            sizes = {name: os.path.getsize(path) for name, path in
                     [("ours", ours_png), ("scrot", scrot_png), ("maim", maim_png)]}
            if keep:
                for path in (ours_png, scrot_png, maim_png):
                    shutil.copy(path, os.path.join(keep, f"{width}x{height}-{os.path.basename(path)}"))
    return {"times": times, "sizes": sizes}


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=harness.build_dir())
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--sizes", default="1920x1080,3840x2160")
    parser.add_argument("--keep", help="copy the screen and the three files here")
    args = parser.parse_args()
    program = os.path.join(args.build, "bench", "capture_bench")
    for tool in ("scrot", "maim", "convert", "Xvfb"):
        if not harness.have(tool):
            print(f"missing {tool}", file=sys.stderr)
            return 1
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)

    for size in args.sizes.split(","):
        width, height = (int(v) for v in size.split("x"))
        result = bench_size(width, height, args.rounds, program, args.keep)
        med = {name: statistics.median(values) * 1000 for name, values in result["times"].items()}
        sizes = result["sizes"]
        print(f"{width}x{height}, {args.rounds} interleaved rounds, medians:")
        for name in ("ours", "scrot", "maim"):
            print(f"  {name:6} {med[name]:8.1f} ms  {sizes[name]:>10,} bytes")
        print(f"  time: scrot/ours {med['scrot'] / med['ours']:.1f}x (goal >= 8), "
              f"maim/ours {med['maim'] / med['ours']:.1f}x (goal >= 16)")
        print(f"  size: ours/maim {sizes['ours'] / sizes['maim']:.2f} (goal <= 1.4), "
              f"ours/scrot {sizes['ours'] / sizes['scrot']:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
