#!/usr/bin/env python3
"""Chromium benchmark: the page in headless Chromium (the engine of the
Windows web view, software rendering), answered by the Windows host's core
through the Chromium test layer's driver, on the desktop pictures the lens
benchmark uses.

For each screen size, interleaved rounds:
  (a) hotkey answer -> fresh picture painted: from the moment the lens takes
      the URL of update_screenshot's answer to the first display frame after
      it unveils the decoded picture (page clock), the host's encoder taking
      turns at filter None and Up; beside each, the floor of the same work:
      the same PNG from the same origin loaded, decoded and painted by a bare
      element of the same page, timed the same way. The picture travels as
      WebView2's does not: from the driver to this script as base64 in JSON,
      then through the DevTools protocol in base64 (Fetch.fulfillRequest), in
      both the lens's figure and its floor.
  (b) the picture format: each candidate PNG of the same picture (the host's
      encoder; and filter None / Up at zlib level 1 written here), its size,
      and its decode time in Chromium (img.decode() of a fresh URL).
Then CPU of Chromium's process tree (browser, renderer, GPU/software
compositor) in percent of one core: lens hidden, shown with the cursor still,
following a cursor that moves every frame, and frozen by a click.

    /usr/bin/python3 bench/chromium_bench.py [--rounds 7] [--sizes 1920x1080,3840x2160]
"""

from __future__ import annotations

import argparse
import os
import subprocess
import sys
import tempfile
import time

import benchlib

sys.path.insert(0, os.path.join(benchlib.TOP, "tests", "chromium"))
from chromium_page import LOCAL_FILE_ORIGIN, ChromiumPage  # noqa: E402
from benchlib import harness  # noqa: E402

# Records, in the page's clock, when the fresh picture is asked for (the
# controller loads it as update_screenshot's answer arrives, and gives it to
# the view once decoded) and when the first display frame after the lens
# unveils the decoded picture begins. The same script measures WebKitGTK in
# the lens benchmark's desktop.
TIMING_SCRIPT = """
(() => {
  const wrapper = document.querySelector('.wrapper');
  window.__answered = [];
  window.__painted = [];
  const source = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src');
  Object.defineProperty(HTMLImageElement.prototype, 'src', {
    ...source,
    set(value) {
      window.__answered.push(performance.now());
      source.set.call(this, value);
    },
  });
  let veiled = wrapper.style.opacity === '0';
  new MutationObserver(() => {
    const now = wrapper.style.opacity === '0';
    if (veiled && !now) requestAnimationFrame(() => requestAnimationFrame((t) => window.__painted.push(t)));
    veiled = now;
  }).observe(wrapper, { attributes: true, subtree: true, attributeFilter: ['style'] });
  return true;
})()
"""


# The same measure in WebKitGTK: the page probe runs the program's own
# start-up on a desktop showing the same pictures; the script reports each
# painted round and each veiling (the lens going off) as a line.
WEBKIT_SCRIPT = """
const hooked = TIMING_SCRIPT;
const wrapper = document.querySelector('.wrapper');
const say = (line) => window.webkit.messageHandlers.probe.postMessage(line);
let painted = 0;
let veils = 0;
new MutationObserver(() => {
  if (wrapper.style.opacity === '0') say(`VEILED ${++veils}`);
}).observe(wrapper, { attributes: true, attributeFilter: ['style'] });
say('READY');
while (window.__painted.length < ROUNDS) {
  await new Promise((resolve) => requestAnimationFrame(resolve));
  if (window.__painted.length > painted) say(`PAINTED ${(painted = window.__painted.length)}`);
}
return window.__painted.map((t, i) => t - window.__answered[i]);
"""


def webkit_painted(width: int, height: int, pictures: list[bytes], rounds: int,
                   seconds: float) -> tuple[list[float], list[float]]:
    """Hotkey answer -> fresh picture painted in WebKitGTK, per round (ms);
    and the CPU of the program's tree (host and web processes), % of a core:
    hidden, still, following, frozen."""
    script = WEBKIT_SCRIPT.replace("TIMING_SCRIPT", TIMING_SCRIPT.strip()).replace("ROUNDS", str(rounds))
    with benchlib.desktop(width, height, pictures[1]) as desk:
        path = os.path.join(desk.tmp, "timing.js")
        with open(path, "w") as file:
            file.write(script)
        probe_argv = [os.path.join(harness.build_dir(), "probes", "page_probe"), path, "--stay"]
        with desk.program(probe_argv) as probe:
            probe.wait_line("READY")
            for number in range(rounds):
                desk.wallpaper(pictures[number % 2])
                benchlib.x(desk.env, "xdotool", "key", "ctrl+alt+a")
                probe.wait_line(f"PAINTED {number + 1}")
                benchlib.x(desk.env, "xdotool", "key", "ctrl+alt+a")
                probe.wait_line(f"VEILED {number + 1}")
                # The window goes once the veiled frame is painted; the next
                # press is a toggle on either way.
                time.sleep(0.3)
            painted = probe.result()

            def usage() -> float:
                return benchlib.tree_usage(probe.process.pid, seconds)[0]

            cpu = [usage()]
            benchlib.x(desk.env, "xdotool", "mousemove", str(width // 2), str(height // 2))
            benchlib.x(desk.env, "xdotool", "key", "ctrl+alt+a")
            time.sleep(1)  # the lens shows and settles
            cpu.append(usage())
            # One xdotool for every move of the window: a move a frame.
            moves = []
            for frame in range(int(seconds * 60) + 60):
                moves += ["mousemove", str(width // 2 + (frame * 3) % 200), str(height // 2 + (frame * 2) % 100),
                          "sleep", "0.016"]
            for click in (False, True):
                if click:
                    benchlib.x(desk.env, "xdotool", "click", "1")
                mover = subprocess.Popen(["xdotool", *moves], env=desk.env)
                cpu.append(usage())
                mover.kill()
                mover.wait()
            return painted, cpu


def png_with(raw: str, width: int, height: int, filter_type: int, path: str) -> None:
    """8-bit RGBA, one filter type for every row, zlib level 1, no ancillary
    chunk (which could make Chromium colour-manage it): through ImageMagick."""
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", f"rgb:{raw}", "-alpha", "opaque",
                    "-strip", "-define", "png:exclude-chunks=all", "-define", f"png:compression-filter={filter_type}",
                    "-define", "png:compression-level=1", "-define", "png:compression-strategy=0",
                    f"png32:{path}"], check=True)


def decode_ms(page: ChromiumPage, path: str, round_number: int) -> float:
    """img.decode() of the file, loaded first through the local-file origin
    under a fresh URL (the page's policy allows no fetch())."""
    url = LOCAL_FILE_ORIGIN + "/" + path.replace("/", "%2F") + f"?{round_number}{time.monotonic_ns()}"
    fetched = page.evaluate(f"""(async () => {{
        const image = new Image();
        await new Promise((resolve, reject) => {{
            image.onload = resolve;
            image.onerror = reject;
            image.src = {url!r};
        }});
        const start = performance.now();
        await image.decode();
        return performance.now() - start;
    }})()""")
    return float(fetched)


# The floor: what painting the same picture costs the engine without the
# page's own steps (command answer, decode before unveiling, window show).
FLOOR_SCRIPT = """(async () => {
  const url = URL;
  const started = performance.now();
  const image = new Image();
  image.src = url;
  await image.decode();
  const bare = document.createElement('div');
  bare.style.cssText = 'position:fixed;inset:0;background-repeat:no-repeat;image-rendering:pixelated;' +
    `background-size:${image.naturalWidth}px ${image.naturalHeight}px;background-image:url(${url})`;
  document.body.append(bare);
  const painted = await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  bare.remove();
  return painted - started;
})()"""


def floor_ms(page: ChromiumPage, path: str, round_number: int) -> float:
    url = LOCAL_FILE_ORIGIN + "/" + path.replace("/", "%2F") + f"?floor{round_number}{time.monotonic_ns()}"
    return float(page.evaluate(FLOOR_SCRIPT.replace("URL", repr(url))))


def tree_cpu(page: ChromiumPage, seconds: float, action=None) -> float:
    """Percent of one core used by Chromium's processes over `seconds`,
    the page answered all the while; `action` runs once a frame."""
    def sample():
        merged = {}
        for member in benchlib.process_tree(page.browser.pid):
            merged.update(benchlib.thread_counters(member))
        return merged
    before = sample()
    start = time.monotonic()
    frame = 0
    while time.monotonic() - start < seconds:
        if action:
            action(frame)
        frame += 1
        page.settle(1 / 60)
    elapsed = time.monotonic() - start
    after = sample()
    both = before.keys() & after.keys()
    ticks = sum(after[t][1] - before[t][1] for t in both)
    return 100 * ticks / benchlib.CLOCK_TICKS / elapsed


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--sizes", default="1920x1080,3840x2160")
    parser.add_argument("--seconds", type=float, default=5.0)
    args = parser.parse_args()
    sizes = [tuple(int(n) for n in size.split("x")) for size in args.sizes.split(",")]
    print(f"/usr/bin/python3 bench/chromium_bench.py --rounds {args.rounds} --sizes {args.sizes}")
    with tempfile.TemporaryDirectory(prefix="tessivar-chromium-bench-") as work:
        for width, height in sizes:
            pictures = [benchlib.desktop_picture(width, height, work, mirrored) for mirrored in (False, True)]
            raw = [os.path.join(work, f"picture{i}.rgb") for i in (0, 1)]
            for path, rgb in zip(raw, pictures):
                with open(path, "wb") as file:
                    file.write(rgb)
            candidates = {"zlib 1, filter None": os.path.join(work, "none.png"),
                          "zlib 1, filter Up": os.path.join(work, "up.png")}
            png_with(raw[0], width, height, 0, candidates["zlib 1, filter None"])
            png_with(raw[0], width, height, 2, candidates["zlib 1, filter Up"])

            webkit, webkit_cpu = webkit_painted(width, height, pictures, args.rounds, args.seconds)
            with ChromiumPage(monitor=(width, height)) as page:
                page.ask(op="cursor", x=width // 2, y=height // 2)
                page.evaluate(TIMING_SCRIPT)
                filters = ("none", "up")
                painted = {f: [] for f in filters}
                floor = {f: [] for f in filters}
                encode = {f: [] for f in filters}
                decode = {name: [] for name in ["host encoder", *candidates]}
                size = {}
                for number in range(args.rounds):
                    for filter_name in filters if number % 2 == 0 else filters[::-1]:
                        png = os.path.join(work, f"host-{filter_name}{number % 2}.png")
                        answer = page.ask(op="picture", rgb=raw[number % 2], width=width, height=height, png=png,
                                          filter=filter_name)
                        encode[filter_name].append(answer["encode_ms"])
                        size[f"host encoder, filter {filter_name}"] = answer["bytes"]
                        page.press_hotkey()
                        seen = page.evaluate("window.__painted.length")
                        page.wait_until(lambda: page.evaluate("window.__painted.length") > seen, "the fresh picture")
                        answered, shown = page.evaluate("[window.__answered.at(-1), window.__painted.at(-1)]")
                        painted[filter_name].append(shown - answered)
                        page.press_hotkey()
                        page.wait_until(lambda: not page.visible(), "the lens to hide")
                        floor[filter_name].append(floor_ms(page, png, number))
                    decode["host encoder"].append(decode_ms(page, os.path.join(work, "host-none0.png"), number))
                    size["host encoder"] = os.path.getsize(os.path.join(work, "host-none0.png"))
                    for name, path in candidates.items():
                        decode[name].append(decode_ms(page, path, number))
                        size[name] = os.path.getsize(path)

                med = benchlib.median
                print(f"\n{width}x{height}, {args.rounds} rounds, medians")
                print(benchlib.table(["", "Chromium ms", "WebKitGTK ms", "ratio"], [
                    ["hotkey answer -> fresh picture painted (each host's filter: Up / None)",
                     f"{med(painted['up']):.1f}", f"{med(webkit):.1f}", f"{med(painted['up']) / med(webkit):.2f}"]]))
                print(benchlib.table(
                    ["host encoder", "bytes", "encode ms", "answer -> painted ms", "floor ms", "ratio to floor",
                     "ratio to the Up floor"],
                    [[f"filter {f}", f"{size[f'host encoder, filter {f}']:,}", f"{med(encode[f]):.1f}",
                      f"{med(painted[f]):.1f}", f"{med(floor[f]):.1f}", f"{med(painted[f]) / med(floor[f]):.2f}",
                      f"{med(painted[f]) / med(floor['up']):.2f}"] for f in filters]))
                base = med(decode["host encoder"])
                print(benchlib.table(["picture format", "bytes", "decode ms", "decode / host's"], [
                    [name, f"{size[name]:,}", f"{med(times):.1f}", f"{med(times) / base:.2f}"]
                    for name, times in decode.items()]))

                # CPU: hidden, shown still, following, frozen by a click.
                hidden = tree_cpu(page, args.seconds)
                page.press_hotkey()
                page.wait_until(page.visible, "the lens to show")
                still = tree_cpu(page, args.seconds)
                following = tree_cpu(page, args.seconds, lambda frame: page.ask(
                    op="cursor", x=width // 2 + (frame * 3) % 200, y=height // 2 + (frame * 2) % 100))
                for kind in ("mousePressed", "mouseReleased"):
                    page.call("Input.dispatchMouseEvent", type=kind, x=64, y=32, button="left", clickCount=1)
                frozen = tree_cpu(page, args.seconds, lambda frame: page.ask(
                    op="cursor", x=width // 2 + (frame * 3) % 200, y=height // 2 + (frame * 2) % 100))
                print(benchlib.table(["CPU, % of a core", "hidden", "still", "following", "frozen"], [
                    ["Chromium's processes", *(f"{v:.1f}" for v in (hidden, still, following, frozen))],
                    ["WebKitGTK program (host and web)", *(f"{v:.1f}" for v in webkit_cpu)]]))


if __name__ == "__main__":
    main()
