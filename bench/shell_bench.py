#!/usr/bin/env python3
"""Shell benchmark: the bridge's round trip and the idle memory footprint.

1. Round trip from page JavaScript, inside the real page (build/probes/page_probe):
   sequential `get_mouse_location` requests, sent as the page sends them (JSON
   text), interleaved one for one with an unknown command name and with the
   same query sent as an object. The unknown name travels the same road (message
   channel, JSON both ways, origin check, command lookup) and is rejected
   without work, so the ratio shows what the cursor query itself costs over
   the bare channel. WebKit coarsens performance.now() to 1 ms, so each call
   is timed to about a microsecond by starting it on a clock tick and, after
   the answer, counting calibrated spins until the next tick; the mean of a
   plain back-to-back loop is printed beside it as a cross-check.
2. Footprint: PSS (/proc/PID/smaps_rollup) summed over build/tessivar and all
   its descendants, hidden (page loaded and sized), shown (after
   Ctrl+Alt+A) and hidden after use (Ctrl+Alt+A again), against
   build/bench/bare_webview (a GtkWindow with a WebKitWebView at default
   settings) in the same three states, interleaved in the
   same desktop, one program at a time so no library pages are shared.
   In the same rounds: start -> ready (tessivar: its hotkey grabbed and its
   page loaded, seen as the page's first window size, which it asks for right
   after the hotkey; the bare view: its page loaded), and CPU time and
   wakeups (context switches) of each process tree, hidden and shown with the
   cursor still.

    /usr/bin/python3 bench/shell_bench.py [--quick] [--calls 1000] [--rounds 3] [--window 3] [--only bridge|footprint]
"""

from __future__ import annotations

import argparse
import os
import subprocess
import sys
import time

import benchlib
from benchlib import harness, shell, x
from harness import lens as lens_tools, processes
from harness.host_facts import LENS

BRIDGE_SCRIPT = r"""
const channel = window.webkit.messageHandlers.tessivar;
const calls = %(calls)d;
const target = { command: 'get_mouse_location', args: {} };
const peer = { command: 'tessivar_bench_no_such_command', args: {} };

// Waits for the next tick of the coarse clock; returns it and the spins it took.
function nextTick() {
  const from = performance.now();
  let spins = 0, now;
  while ((now = performance.now()) === from) spins++;
  return [now, spins];
}
const rates = [];
for (let i = 0; i < 41; i++) { nextTick(); rates.push(nextTick()[1]); }
rates.sort((a, b) => a - b);
const spinsPerMs = rates[20];

// As the page sends them: JSON text, answered with JSON text. A host that
// answers text with an object (an older build) is sent objects instead. A
// third kind, the cursor query as an object, shows what text saves.
const textual = typeof (await channel.postMessage(JSON.stringify(target))) === 'string';
const asText = async (message) => JSON.parse(await channel.postMessage(JSON.stringify(message)));
const asObject = (message) => channel.postMessage(message);
const post = textual ? asText : asObject;
async function timed(send, message) {
  const [start] = nextTick();
  const answer = await send(message);
  const [tick, spins] = nextTick();
  return [tick - spins / spinsPerMs - start, answer];
}

const kinds = [['target', post, target], ['peer', post, peer], ['object', asObject, target]];
for (let i = 0; i < 100; i++) for (const [, send, message] of kinds) await timed(send, message);  // warm-up
const times = { target: [], peer: [], object: [] };
let answers = {};
for (let i = 0; i < calls; i++) {
  for (const [name, send, message] of kinds) {
    const [time, answer] = await timed(send, message);
    times[name].push(time);
    answers[name] = answer;
  }
}
const loops = {};
for (const [name, send, message] of kinds) {
  const began = performance.now();
  for (let i = 0; i < calls; i++) await send(message);
  loops[name] = (performance.now() - began) / calls;
}
return { times, loops, spinsPerMs, answers, textual };
"""


def bridge(calls: int) -> None:
    with shell.desktop() as desktop:
        harness.move_pointer(desktop.display, 321, 123)
        with desktop.probe(BRIDGE_SCRIPT % {"calls": calls}) as probe:
            result = probe.result(timeout=600)
    times, loops = result["times"], result["loops"]
    answer = result["answers"]["target"]
    if answer != {"ok": True, "value": "321;123"}:
        raise RuntimeError(f"unexpected get_mouse_location answer: {answer}")
    rows = []
    kinds = (("target", "get_mouse_location"), ("peer", "unknown command (rejected)"),
             ("object", "get_mouse_location as an object"))
    for name, label in kinds:
        values = times[name]
        rows.append([label, f"{benchlib.median(values):.3f}", f"{benchlib.percentile(values, 0.99):.3f}",
                     f"{min(values):.3f}", f"{loops[name]:.3f}"])
    ratio = benchlib.median(times["target"]) / benchlib.median(times["peer"])
    print(f"Bridge round trip from page JavaScript, {calls} sequential calls each, interleaved "
          f"(clock: {result['spinsPerMs']} spins/ms; messages as {'JSON text' if result['textual'] else 'objects'})")
    print(benchlib.table(["request", "median ms", "p99 ms", "min ms", "loop mean ms"], rows))
    print(f"  get_mouse_location / unknown command (medians): {ratio:.2f}x; as sent / as an object "
          f"(loop means): {loops['target'] / loops['object']:.2f}x; goal: get_mouse_location median <= 0.3 ms")
    print("  (the per-call median needs an unloaded machine: under load the clock calibration drifts "
          "and the loop mean is the steadier figure)")
    print()


def lens_window(desktop, poll: float | None = None) -> str:
    """The lens window once the page has sized it; ``poll`` polls that often
    (a start-up timing) instead of backing off."""
    def find():
        # Sized by the page: it has loaded.
        return lens_tools.lens_window(desktop.env, *LENS)
    if poll is None:
        return harness.wait_until(find, message="the lens window sized by the page")
    deadline = time.monotonic() + harness.DEADLINE
    while not (found := find()):
        if time.monotonic() > deadline:
            raise TimeoutError("the lens window sized by the page")
        time.sleep(poll)  # a polling interval
    return found


def measure_tessivar(desktop, window_s: float) -> dict:
    started = time.perf_counter()
    with desktop.program() as program:
        window = lens_window(desktop, poll=0.002)
        ready = (time.perf_counter() - started) * 1000
        hidden = benchlib.settled_pss(program.process.pid)
        usage_hidden = benchlib.tree_usage(program.process.pid, window_s)
        x(desktop.env, "xdotool", "key", "ctrl+alt+a")
        harness.wait_until(lambda: "IsViewable" in x(desktop.env, "xwininfo", "-id", window),
                           message="the lens to show")
        shown = benchlib.settled_pss(program.process.pid)
        usage_shown = benchlib.tree_usage(program.process.pid, window_s)
        tree = benchlib.process_tree(program.process.pid)
        mappings = {f"{benchlib.process_name(pid)}": benchlib.pss_by_mapping(pid) for pid in tree}
        x(desktop.env, "xdotool", "key", "ctrl+alt+a")
        harness.wait_until(lambda: "IsUnMapped" in x(desktop.env, "xwininfo", "-id", window),
                           message="the lens to hide")
        after = benchlib.settled_pss(program.process.pid)
    processes.wait_gone(tree)
    return {"hidden": hidden, "shown": shown, "hidden after use": after, "mappings": mappings, "ready": ready,
            "usage_hidden": usage_hidden, "usage_shown": usage_shown}


def measure_bare(desktop, window_s: float) -> dict:
    started = time.perf_counter()
    program = subprocess.Popen([os.path.join(harness.build_dir(), "bench", "bare_webview")], env=desktop.env,
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, start_new_session=True)
    try:
        if program.stdout.readline().strip() != "LOADED":
            raise RuntimeError("bare_webview did not load its page")
        ready = (time.perf_counter() - started) * 1000
        hidden = benchlib.settled_pss(program.pid)
        usage_hidden = benchlib.tree_usage(program.pid, window_s)
        program.stdin.write("show\n")
        program.stdin.flush()
        if program.stdout.readline().strip() != "SHOWN":
            raise RuntimeError("bare_webview did not show its window")
        shown = benchlib.settled_pss(program.pid)
        usage_shown = benchlib.tree_usage(program.pid, window_s)
        tree = benchlib.process_tree(program.pid)
        program.stdin.write("hide\n")
        program.stdin.flush()
        if program.stdout.readline().strip() != "HIDDEN":
            raise RuntimeError("bare_webview did not hide its window")
        after = benchlib.settled_pss(program.pid)
    finally:
        program.kill()
        program.wait()
    processes.wait_gone(tree)
    return {"hidden": hidden, "shown": shown, "hidden after use": after, "ready": ready, "usage_hidden": usage_hidden,
            "usage_shown": usage_shown}


def mib(kib: float) -> str:
    return f"{kib / 1024:.1f}"


def footprint(rounds: int, window_s: float) -> None:
    samples = {"tessivar": [], "bare": []}
    with shell.desktop(1920, 1080, window_manager=True, compositor=True) as desktop:
        harness.move_pointer(desktop.display, 900, 500)
        for _ in range(rounds):
            samples["tessivar"].append(measure_tessivar(desktop, window_s))
            samples["bare"].append(measure_bare(desktop, window_s))

    def total(name: str, state: str) -> float:
        return benchlib.median([sum(sample[state].values()) for sample in samples[name]])

    print(f"Idle footprint, PSS summed over the process tree, MiB (median of {rounds} interleaved rounds, "
          f"1920x1080 Xvfb, openbox, xcompmgr)")
    rows = []
    for state in ("hidden", "shown", "hidden after use"):
        ours, bare = total("tessivar", state), total("bare", state)
        rows.append([state, mib(ours), mib(bare), f"{ours / bare:.2f}"])
    print(benchlib.table(["state", "tessivar", "bare web view", "tessivar/bare"], rows))
    print("  goal: tessivar <= 140 MiB hidden, <= 170 MiB shown, below the bare web view; "
          "hidden after use: once shown and hidden again")
    print()

    def med(name: str, key: str, index: int | None = None) -> float:
        return benchlib.median([sample[key] if index is None else sample[key][index] for sample in samples[name]])

    print(f"Start -> ready and idle CPU, medians of {rounds} interleaved rounds (sampling windows of {window_s:g} s)")
    rows = [["start -> ready, ms", f"{med('tessivar', 'ready'):.0f}", f"{med('bare', 'ready'):.0f}",
             f"{med('tessivar', 'ready') / med('bare', 'ready'):.2f}"]]
    for state in ("hidden", "shown"):
        ours, bare = med("tessivar", f"usage_{state}", 0), med("bare", f"usage_{state}", 0)
        rows.append([f"CPU {state}, % of a core", f"{ours:.2f}", f"{bare:.2f}",
                     f"{ours / bare:.2f}" if bare else "-"])
        ours, bare = med("tessivar", f"usage_{state}", 1), med("bare", f"usage_{state}", 1)
        rows.append([f"wakeups {state}, per s", f"{ours:.1f}", f"{bare:.1f}", f"{ours / bare:.2f}" if bare else "-"])
    print(benchlib.table(["measure", "tessivar", "bare web view", "tessivar/bare"], rows))
    print("  ready: tessivar's hotkey grabbed and page loaded; the bare view's page loaded. "
          "goals: ready <= 300 ms; CPU hidden 0.0 %, shown with the cursor still <= 3 %")
    for name in ("tessivar", "bare"):
        last = samples[name][-1]
        processes = sorted(set(last["hidden"]) | set(last["shown"]))
        parts = ", ".join(f"{process} {mib(last['hidden'].get(process, 0))}/{mib(last['shown'].get(process, 0))}"
                          for process in processes)
        print(f"  {name} by process (hidden/shown, last round): {parts}")
    print("  largest mappings of tessivar's processes, shown (PSS MiB, last round):")
    for process, mappings in sorted(samples["tessivar"][-1]["mappings"].items()):
        largest = sorted(mappings.items(), key=lambda item: -item[1])[:6]
        print(f"    {process}: " + ", ".join(f"{name} {mib(kib)}" for name, kib in largest))
    print()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--calls", type=int, default=1000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--window", type=float, default=3.0, help="seconds of each CPU sample")
    parser.add_argument("--quick", action="store_true", help="200 calls, one footprint round")
    parser.add_argument("--only", choices=["bridge", "footprint"])
    args = parser.parse_args()
    if args.quick:
        args.calls, args.rounds, args.window = 200, 1, 1.5
    print("command: /usr/bin/python3 bench/shell_bench.py " + " ".join(sys.argv[1:]))
    print()
    if args.only in (None, "bridge"):
        bridge(args.calls)
    if args.only in (None, "footprint"):
        footprint(args.rounds, args.window)
    return 0


if __name__ == "__main__":
    sys.exit(main())
