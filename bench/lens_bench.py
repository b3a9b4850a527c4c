#!/usr/bin/env python3
"""Lens benchmark: the real program on a private desktop (Xvfb, openbox,
xcompmgr, session bus) with a realistic wallpaper, at each screen size.

Each round, interleaved:
  (a) capture alone: one in-process capture (build/bench/capture_bench) of the
      same screen; then Ctrl+Alt+A through XTEST (what xdotool sends) while
      build/bench/lens_probe polls the middle of the lens's place with MIT-SHM
      grabs, until it shows the fresh picture. The wallpaper alternates between
      two pictures every round, so a stale picture cannot pass; the lens is at
      zoom level 4 (the wheel sets it and the activation jumps to it), so the
      picture cannot be mistaken for the desktop below. The reference pictures
      are settled grabs taken before the rounds.
  (b) at zoom level 0, the pointer moves continuously (XTEST, HZ moves per
      second, 2 px apart); every ConfigureNotify of the lens's frame is matched
      with the pointer move that asked for that place: latency, and distinct
      window positions per second.
  (c) CPU time (utime + stime from /proc) of build/tessivar and all its
      descendants (web and network processes) while hidden (idle), while shown
      with the cursor still, and during (b); Xvfb and xcompmgr beside it.
Beside each figure, in turns in every round, its floor: the same work done by
build/bench/floor_webview, a bare web view with the program's settings and
local-file scheme and the lens's style rules, and nothing of the page: (a)
shown from hidden by its own hotkey (Ctrl+Alt+B) with the same kind of
picture, encoded by the program's encoder at filter None (the program's) and
Up, under a fresh URL of the same origin, at the size it was last shown at;
each show is of the other wallpaper's picture than its last one, as it maps
with its last frame, which must not pass for the fresh picture; (b, c) a frame loop that asks the cursor and
moves the window, both awaited, and shifts the picture by the same amount.

    /usr/bin/python3 bench/lens_bench.py [--quick] [--rounds 7] [--sizes 1920x1080,3840x2160] [--hz 125]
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

import benchlib
from benchlib import cpu_window, harness, magnified, x

LEVEL4 = benchlib.LEVEL4
FRAME_MS = 1000 / 60
# Two renderings of one lens state may sample the source a pixel apart: at
# level 4 that is 5 screen pixels; compare within that.
MAX_SHIFT = 6
MATCH_DISTANCE = 3.0
# How long a toggle may take to show the fresh picture before the round counts
# as never centred; generous, for a loaded machine.
FRESH_WITHIN_MS = 10000
# The zoom level's last steps after a change of four levels: about 110 frames
# until the factor is exactly 1 again, with room for a loaded machine.
ZOOM_SETTLES_S = 3.0


class Probe:
    """build/bench/lens_probe, one command per line."""

    def __init__(self, env: dict[str, str]):
        self.process = subprocess.Popen([os.path.join(harness.build_dir(), "bench", "lens_probe")], env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(self, *words: object) -> str:
        self.process.stdin.write(" ".join(str(word) for word in words) + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        if not answer or answer.startswith("ERROR"):
            raise RuntimeError(f"lens_probe: {answer or 'ended'}")
        return answer

    def close(self) -> None:
        self.process.stdin.close()
        self.process.wait()


class Floor:
    """build/bench/floor_webview, one command per line."""

    def __init__(self, env: dict[str, str]):
        self.env = env
        self.process = subprocess.Popen([os.path.join(harness.build_dir(), "bench", "floor_webview")], env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.window = int(self._line("WINDOW").split()[1])
        self._line("LOADED")

    def _line(self, word: str) -> str:
        line = self.process.stdout.readline().strip()
        if not line.startswith(word):
            raise RuntimeError(f"floor_webview: {line or 'ended'} instead of {word}")
        return line

    def ask(self, *words: object) -> None:
        self.process.stdin.write(" ".join(str(word) for word in words) + "\n")
        self.process.stdin.flush()
        self._line("OK")

    def toggle(self, probe: "Probe", shown: bool) -> None:
        """Its hotkey, as the program's is pressed; waits for the map state."""
        probe.ask("letter", "b")
        probe.ask("key")
        probe.ask("letter", "a")
        self.wait_shown(shown)

    def wait_shown(self, shown: bool) -> None:
        state = "IsViewable" if shown else "IsUnMapped"
        harness.wait_until(lambda: f"Map State: {state}" in subprocess.run(
            ["xwininfo", "-id", str(self.window)], env=self.env, capture_output=True, text=True).stdout,
            message=f"the floor view {state}")

    def close(self) -> None:
        self.process.stdin.close()
        self.process.wait()


class Lens:
    """The lens window as X sees it. Its X window has been seen to vanish
    (BadWindow) around a toggle; then the window named Tessivar is looked up
    again and the replacement counted."""

    def __init__(self, desktop, probe: Probe, pid: int):
        self.desktop, self.probe, self.pid = desktop, probe, pid
        self.replaced = 0
        self.id = harness.wait_until(lambda: self._find(sized=True), message="the lens window sized by the page")

    def _find(self, sized: bool):
        found = subprocess.run(["xdotool", "search", "--name", "^Tessivar$"], env=self.desktop.env,
                               capture_output=True, text=True).stdout.split()
        largest, largest_area = None, 1
        for window in found:
            info = subprocess.run(["xwininfo", "-id", window], env=self.desktop.env, capture_output=True,
                                  text=True).stdout
            if not info:
                continue
            if sized:
                if "Width: 256" in info and "Height: 128" in info:
                    return window
                continue
            # Other windows carry the name too (GTK's 1x1 client leader): the
            # lens is the one with an area.
            fields = dict(line.strip().partition(": ")[::2] for line in info.splitlines())
            area = int(fields.get("Width", 0)) * int(fields.get("Height", 0))
            if area > largest_area:
                largest, largest_area = window, area
        return largest

    def info(self) -> dict[str, str]:
        done = subprocess.run(["xwininfo", "-id", self.id], env=self.desktop.env, capture_output=True, text=True)
        if done.returncode:
            self.id = harness.wait_until(lambda: self._find(sized=False), message="the lens window again")
            self.replaced += 1
            return self.info()
        fields = {}
        for line in done.stdout.splitlines():
            key, _, value = line.strip().partition(": ")
            fields[key] = value
        return fields

    def geometry(self) -> tuple[int, int, int, int]:
        info = self.info()
        return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]), int(info["Width"]),
                int(info["Height"]))

    def wait_shown(self, shown: bool = True) -> None:
        state = "IsViewable" if shown else "IsUnMapped"
        harness.wait_until(lambda: self.info()["Map State"] == state, message=f"the lens {state}")

    def wait_size(self, width: int, height: int) -> None:
        try:
            harness.wait_until(lambda: self.geometry()[2:] == (width, height), message=f"the lens at {width}x{height}")
        except TimeoutError as error:
            raise TimeoutError(f"{error}: {self.describe()}") from None

    def toggle(self, shown: bool) -> None:
        self.probe.ask("key")
        self.wait_shown(shown)

    def wheel(self, button: int, pointer: tuple[int, int], clicks: int = 20) -> None:
        """Turns the wheel over the lens. The lens must be under the pointer
        first: a notch that lands beside a lens still catching up goes to the
        desktop, where openbox turns it into a switch of virtual desktop."""
        try:
            harness.wait_until(lambda: self._under(pointer), message=f"the lens under the pointer at {pointer}")
        except TimeoutError as error:
            raise TimeoutError(f"{error}: {self.describe()}") from None
        # A notch moves the level by a quarter; 20 notches reach either end.
        x(self.desktop.env, "xdotool", "click", "--repeat", str(clicks), "--delay", "1", str(button))

    def _under(self, pointer: tuple[int, int]) -> bool:
        lx, ly, width, height = self.geometry()
        return lx <= pointer[0] < lx + width and ly <= pointer[1] < ly + height

    def describe(self) -> str:
        """What to tell when the lens does not arrive where it should."""
        info = self.info()
        pointer = x(self.desktop.env, "xdotool", "getmouselocation").strip()
        desktop = subprocess.run(["xprop", "-root", "_NET_CURRENT_DESKTOP"], env=self.desktop.env,
                                 capture_output=True, text=True).stdout.strip()
        return (f"lens {self.geometry()} {info.get('Map State')}; pointer {pointer}; {desktop}")


@contextlib.contextmanager
def report_exit(program):
    """Names the program's end when a round fails because it is gone."""
    try:
        yield
    except Exception:
        code = program.process.poll()
        if code is not None:
            print(f"build/tessivar ended with {code}: {program.stderr.strip()}", file=sys.stderr)
        raise


def shows(probe: Probe, region: tuple[int, int, int, int], rgb: bytes, width: int, path: str) -> bool:
    """Whether the screen region shows exactly that part of ``rgb``."""
    rx, ry, rw, rh = region
    probe.ask("grab", rx, ry, rw, rh, path)
    with open(path, "rb") as f:
        seen = f.read()
    for row in range(rh):
        line = rgb[((ry + row) * width + rx) * 3:((ry + row) * width + rx + rw) * 3]
        got = seen[row * rw * 4:(row + 1) * rw * 4]
        if got[0::4] != line[2::3] or got[1::4] != line[1::3] or got[2::4] != line[0::3]:
            return False
    return True


def read(path: str) -> bytes:
    with open(path, "rb") as f:
        return f.read()


def distance(probe: Probe, region, a: str, b: str, previous: bytes | None = None) -> float:
    if previous is not None:
        b = b + ".previous"
        with open(b, "wb") as f:
            f.write(previous)
    return float(probe.ask("distance", region[2], region[3], MAX_SHIFT, a, b).split()[1])


def run_size(width: int, height: int, rounds: int, hz: float, follow_s: float, window_s: float) -> dict:
    results = {"replaced": 0, "off_centre": 0, "stale": 0, "capture": [], "mapped": [], "changed": [], "fresh": [],
               "latency": [], "moves_per_s": [],
               "cpu_idle": [], "cpu_still": [], "cpu_follow": [], "x_follow": [], "comp_follow": [],
               "x_idle": [], "comp_idle": [],
               "floor_fresh_none": [], "floor_fresh_up": [], "floor_off_centre": 0, "floor_stale": 0, "png_bytes": {},
               "floor_latency": [], "floor_moves_per_s": [], "floor_still": [], "floor_follow": []}
    with tempfile.TemporaryDirectory(prefix="tessivar-lens-bench-") as work:
        pictures = [benchlib.desktop_picture(width, height, work),
                    benchlib.desktop_picture(width, height, work, mirrored=True)]
        with benchlib.desktop(width, height, pictures[0]) as desktop:
            probe = Probe(desktop.env)
            capture_dir = os.path.join(work, "capture-alone")
            os.mkdir(capture_dir)
            capture = subprocess.Popen([os.path.join(harness.build_dir(), "bench", "capture_bench")],
                                       env={**desktop.env, "TMPDIR": capture_dir}, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, text=True)
            # Each wallpaper as the program's encoder writes it, at either filter.
            encoded = []
            for index, rgb in enumerate(pictures):
                raw = os.path.join(work, f"picture{index}.rgb")
                with open(raw, "wb") as f:
                    f.write(rgb)
                encoded.append({})
                for filter_name in ("none", "up"):
                    encoded[index][filter_name] = os.path.join(work, f"picture{index}-{filter_name}.png")
                    capture.stdin.write(f"encode {filter_name} {raw} {width} {height} "
                                        f"{encoded[index][filter_name]}\n")
                    capture.stdin.flush()
                    answer = capture.stdout.readline().split()
                    if not answer or answer[0] == "ERROR":
                        raise RuntimeError(f"capture_bench: {' '.join(answer) or 'ended'}")
                    results["png_bytes"][filter_name] = int(answer[1])
            floor = Floor(desktop.env)
            cx, cy = int(width * 0.4), int(height * 0.45)
            half4 = (round(128 * LEVEL4), round(64 * LEVEL4))
            # The middle of the lens at level 4, well inside its rounded corners.
            region = (cx - 256, cy - 128, 512, 256)
            check = (cx - 40, cy - 20, 80, 40)
            scratch = os.path.join(work, "grab.bgrx")
            shown_picture = [0]

            def wallpaper(index: int) -> None:
                shown_picture[0] = index
                # xcompmgr now and then misses a wallpaper change: paint it again.
                for attempt in range(3):
                    desktop.wallpaper(pictures[index])
                    try:
                        harness.wait_until(lambda: shows(probe, check, pictures[index], width, scratch), 10,
                                           "the wallpaper on screen")
                        return
                    except TimeoutError:
                        if attempt == 2:
                            raise

            harness.move_pointer(desktop.display, cx, cy)
            with desktop.program() as program, report_exit(program):
                lens = Lens(desktop, probe, program.process.pid)
                tree = benchlib.process_tree(program.process.pid)
                groups = {"host": tree[:1], "web": tree[1:], "xvfb": [desktop.server_pid], "xcompmgr": [desktop.compositor_pid]}

                # Zoom level 4; what each wallpaper looks like through it.
                lens.toggle(True)
                lens.wheel(4, (cx, cy))
                lens.wait_size(256 * 81 // 16, 128 * 81 // 16)
                lens.toggle(False)
                references = []
                for index in (0, 1):
                    path = os.path.join(work, f"reference-{index}.bgrx")
                    magnified(pictures[index], width, (cx, cy), region, path)
                    references.append(path)
                if distance(probe, region, *references) < 10:
                    raise RuntimeError("the two wallpapers look alike inside the lens")

                for round_ in range(rounds):
                    index = 1 - shown_picture[0]
                    wallpaper(index)
                    harness.move_pointer(desktop.display, cx, cy)
                    started = time.perf_counter()
                    capture.stdin.write("capture\n")
                    capture.stdin.flush()
                    if not capture.stdout.readline():
                        raise RuntimeError("capture_bench ended")
                    results["capture"].append((time.perf_counter() - started) * 1000)

                    # The floor, either picture format in turns. Like the
                    # lens, it has been shown at this size before it was
                    # hidden, and each show is of a picture other than the one
                    # it showed last: a web view can map with its last frame,
                    # and a last frame of the same picture would pass for a
                    # fresh one.
                    floor.ask("place", cx - half4[0], cy - half4[1], 2 * half4[0], 2 * half4[1], LEVEL4)
                    floor.ask("follow", "off")
                    floor.ask("picture", urllib.parse.quote(encoded[index]["none"], safe=""))
                    floor.toggle(probe, True)
                    floor.toggle(probe, False)
                    floor_shown = index
                    for filter_name in ("none", "up") if round_ % 2 else ("up", "none"):
                        floor_shown = 1 - floor_shown
                        floor.ask("picture", urllib.parse.quote(encoded[floor_shown][filter_name], safe=""))
                        probe.ask("letter", "b")
                        answer = probe.ask("toggle", *region, references[floor_shown], MATCH_DISTANCE, MAX_SHIFT,
                                           FRESH_WITHIN_MS, floor.window, references[1 - floor_shown])
                        probe.ask("letter", "a")
                        floor_fresh = float(answer.split()[3])
                        results["floor_stale"] += float(answer.split()[5]) > 0
                        if floor_fresh < 0:
                            results["floor_off_centre"] += 1
                        else:
                            results[f"floor_fresh_{filter_name}"].append(floor_fresh)
                        floor.toggle(probe, False)

                    answer = probe.ask("toggle", *region, references[index], MATCH_DISTANCE, MAX_SHIFT, FRESH_WITHIN_MS,
                                       int(lens.id), references[1 - index])
                    mapped, changed, fresh, _, stale = (float(v) for v in answer.split()[1:])
                    results["stale"] += stale > 0
                    if fresh < 0:
                        # Shown, but never the fresh picture centred on the cursor.
                        results["off_centre"] += 1
                    else:
                        results["fresh"].append(fresh)
                    results["mapped"].append(mapped)
                    results["changed"].append(changed)

                    # Level 0: down to the floor, and wait for the smoothing to
                    # arrive there (toggling off and on would start a second
                    # frame chain while the first one ends).
                    lens.wheel(5, (cx, cy))
                    harness.wait_until(lambda: lens.geometry() == (cx - 128, cy - 64, 256, 128),
                                       message="the lens at level 0 on the cursor")
                    tree = benchlib.process_tree(program.process.pid)
                    groups["host"] = tree[:1]
                    groups["web"] = tree[1:]
                    # The size arrives long before the zoom level: the page
                    # smooths it, redraws and asks for the size every frame
                    # for about a hundred frames more. Still means settled.
                    time.sleep(ZOOM_SETTLES_S)
                    results["cpu_still"].append(cpu_window(groups, window_s))

                    count = int(follow_s * hz)
                    x0 = cx - count  # 2 px a move, centred on the lens's place
                    usage = cpu_window(groups, 0, lambda: probe.ask(
                        "follow", int(lens.id), x0, cy, 2, 0, count, hz, 128, 64))
                    fields = usage["_result"].split()
                    seconds, positions = float(fields[1]), int(fields[2])
                    latencies = [float(v) for v in fields[3].split(",")] if len(fields) > 3 else []
                    results["latency"].extend(latencies)
                    results["moves_per_s"].append(positions / seconds if seconds else 0)
                    results["cpu_follow"].append(usage)
                    results["x_follow"].append(usage["xvfb"])
                    results["comp_follow"].append(usage["xcompmgr"])

                    # Back to level 4 for the next round's toggle, then idle while
                    # hidden. The level must arrive first: an activation jumps
                    # the picture to an origin computed with the level it had.
                    # The pointer stopped at the last move; the lens follows it there.
                    lens.wheel(4, (x0 + 2 * (count - 1), cy))
                    lens.wait_size(2 * half4[0], 2 * half4[1])
                    lens.toggle(False)
                    usage = cpu_window(groups, window_s)
                    results["cpu_idle"].append(usage)
                    results["x_idle"].append(usage["xvfb"])
                    results["comp_idle"].append(usage["xcompmgr"])

                    # The following floor: at level 0 on the cursor, still, then
                    # following the same moves.
                    harness.move_pointer(desktop.display, cx, cy)
                    floor.ask("picture", urllib.parse.quote(encoded[index]["none"], safe=""))
                    floor.ask("place", cx - 128, cy - 64, 256, 128, 1)
                    floor.ask("follow", "on")
                    floor.toggle(probe, True)
                    floor_tree = benchlib.process_tree(floor.process.pid)
                    floor_groups = {"host": floor_tree[:1], "web": floor_tree[1:]}
                    results["floor_still"].append(cpu_window(floor_groups, window_s))
                    usage = cpu_window(floor_groups, 0, lambda: probe.ask(
                        "follow", floor.window, x0, cy, 2, 0, count, hz, 128, 64))
                    fields = usage["_result"].split()
                    seconds, positions = float(fields[1]), int(fields[2])
                    if len(fields) > 3:
                        results["floor_latency"].extend(float(v) for v in fields[3].split(","))
                    results["floor_moves_per_s"].append(positions / seconds if seconds else 0)
                    results["floor_follow"].append(usage)
                    floor.toggle(probe, False)
                    print(f"  {width}x{height} round {round_ + 1}/{rounds}: capture "
                          f"{results['capture'][-1]:.1f} ms, first change {changed:.1f} ms, fresh lens "
                          f"{fresh:.1f} ms (-1: not within {FRESH_WITHIN_MS / 1000:g} s), "
                          f"{results['moves_per_s'][-1]:.1f} moves/s", file=sys.stderr)
                results["replaced"] = lens.replaced
            capture.stdin.close()
            capture.wait()
            floor.close()
            probe.close()
    return results


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--sizes", default="1920x1080,3840x2160")
    parser.add_argument("--hz", type=float, default=125.0, help="pointer moves per second while following")
    parser.add_argument("--follow", type=float, default=3.0, help="seconds of continuous movement per round")
    parser.add_argument("--window", type=float, default=3.0, help="seconds of each idle CPU sample")
    parser.add_argument("--quick", action="store_true", help="3 rounds, 1.5 s samples")
    args = parser.parse_args()
    if args.quick:
        args.rounds, args.follow, args.window = 3, 1.5, 1.5
    print("command: /usr/bin/python3 bench/lens_bench.py " + " ".join(sys.argv[1:]))
    print()
    sizes = [tuple(int(v) for v in size.split("x")) for size in args.sizes.split(",")]
    results = {size: run_size(*size, args.rounds, args.hz, args.follow, args.window) for size in sizes}
    med, pct = benchlib.median, benchlib.percentile

    nan = [float("nan")]
    print(f"(a) Ctrl+Alt+A -> lens shown with the fresh picture, medians of {args.rounds} rounds, ms")
    rows = []
    for (w, h), r in results.items():
        capture, fresh = med(r["capture"]), med(r["fresh"] or nan)
        # Up to 1080p two frames after the capture; larger screens three.
        goal = capture + (2 if w * h <= 1920 * 1080 else 3) * FRAME_MS
        rows.append([f"{w}x{h}", f"{capture:.1f}", f"{med(r['mapped']):.1f}", f"{med(r['changed']):.1f}",
                     f"{fresh:.1f}", f"{fresh - capture:+.1f}", f"{fresh / capture:.2f}", f"{goal:.1f}",
                     "yes" if fresh <= goal else "no", str(r["off_centre"]), str(r["stale"])])
    print(benchlib.table(["screen", "capture alone", "key->mapped", "key->first change", "key->fresh picture",
                          "fresh - capture", "fresh/capture", "goal (capture + 2|3 frames)", "met",
                          "rounds never centred", "rounds first showing another picture"], rows))
    print()
    print("    beside its floor: the bare view shown by its key with the same picture (its capture already taken)")
    rows = []
    for (w, h), r in results.items():
        fresh = med(r["fresh"] or nan)
        none, up = med(r["floor_fresh_none"] or nan), med(r["floor_fresh_up"] or nan)
        rows.append([f"{w}x{h}", f"{fresh:.1f}", f"{none:.1f}", f"{up:.1f}", f"{fresh / none:.2f}",
                     f"{fresh / up:.2f}", f"{r['png_bytes']['none']:,} / {r['png_bytes']['up']:,}",
                     str(r["floor_off_centre"]), str(r["floor_stale"])])
    print(benchlib.table(["screen", "program key->fresh", "floor, filter None", "floor, filter Up",
                          "program / floor None", "program / floor Up", "PNG bytes None / Up",
                          "floor rounds never centred", "floor rounds first showing another picture"], rows))
    print()
    print(f"(b) pointer moving at {args.hz:g} moves/s (2 px each), lens at level 0: "
          f"pointer move -> lens frame moved, beside the floor's")
    rows = []
    for (w, h), r in results.items():
        for name, latency, moves in (("program", r["latency"], r["moves_per_s"]),
                                     ("floor", r["floor_latency"], r["floor_moves_per_s"])):
            lat = latency or nan
            rows.append([f"{w}x{h}", name, f"{med(moves):.1f}", f"{med(lat):.1f}", f"{pct(lat, 0.9):.1f}",
                         f"{max(lat):.1f}", f"{len(latency)}",
                         "yes" if med(moves) >= 58 and med(lat) <= 2 * FRAME_MS else "no"])
    print(benchlib.table(["screen", "", "window moves/s", "latency median ms", "p90 ms", "max ms", "moves matched",
                          "met (>= 58/s, <= 2 frames)"], rows))
    print()
    print("(c) CPU, % of one core, medians of rounds: all (host + web and network processes)")
    rows = []
    for (w, h), r in results.items():
        def part(key: str) -> str:
            return "{:.1f} ({:.1f} + {:.1f})".format(*(med([u[name] for u in r[key]])
                                                      for name in ("tessivar", "host", "web")))
        rows.append([f"{w}x{h}", part("cpu_idle"), part("cpu_still"), part("cpu_follow"),
                     f"{med(r['x_idle']):.1f}/{med(r['x_follow']):.1f}",
                     f"{med(r['comp_idle']):.1f}/{med(r['comp_follow']):.1f}"])
        rows.append(["  floor", "", part("floor_still"), part("floor_follow"), "", ""])
        still = med([u["tessivar"] for u in r["cpu_still"]]) / med([u["tessivar"] for u in r["floor_still"]])
        follow = med([u["tessivar"] for u in r["cpu_follow"]]) / med([u["tessivar"] for u in r["floor_follow"]])
        rows.append(["  program / floor", "", f"{still:.2f}", f"{follow:.2f}", "", ""])
    print(benchlib.table(["screen", "hidden (idle)", "shown, cursor still", "following", "Xvfb idle/following",
                          "xcompmgr idle/following"], rows))
    for (w, h), r in results.items():
        if r["replaced"]:
            print(f"  note: at {w}x{h} the lens's X window vanished and was found again {r['replaced']} times")
    print("  goals: hidden 0.0 %, shown with the cursor still <= 1.1x its floor, following <= 1.2x its floor; "
          "the fresh picture <= 0.9x the floor with the picture at filter Up")
    return 0


if __name__ == "__main__":
    sys.exit(main())
