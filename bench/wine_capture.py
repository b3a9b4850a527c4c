#!/usr/bin/env python3
"""Capture → PNG under Wine on a 1920x1080 screen (GDI path, the program's
own encoder): runs build-win/bench/wine_capture.exe and prints its medians.

Usage: bench/wine_capture.py [RUNS]     (needs the Windows build)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "tests"), os.path.join(HERE, "..", "tests", "wine")]

import harness  # noqa: E402
import wine  # noqa: E402

BENCH = os.path.join(wine.WIN_BUILD, "bench", "wine_capture.exe")


def main() -> None:
    runs = sys.argv[1] if len(sys.argv) > 1 else "30"
    with harness.Xvfb(1920, 1080) as x, wine.session(x.display) as session:
        # A busy picture, so the encoder does real work.
        harness.paint_root(x.display, *harness.test_pattern(1920, 1080))
        done = session.run(BENCH, runs, timeout=600)
        sys.stdout.write(done.stdout)
        sys.stderr.write(done.stderr)
        sys.exit(done.returncode)


if __name__ == "__main__":
    main()
