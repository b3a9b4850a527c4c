#!/usr/bin/env python3
"""The WebView2 glue under Wine on the stand-in runtime: a page request and a
message round trip through the glue, beside the core handlers called
directly (median and p99, microseconds). Rendering, focus and transparency
are not measured and stay unverified until a run on real Windows.

Usage: bench/wine_webview2.py [RUNS]     (needs the Windows build)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "tests"), os.path.join(HERE, "..", "tests", "wine")]

import harness  # noqa: E402
import wine  # noqa: E402
import webview2  # noqa: E402

BENCH = os.path.join(wine.WIN_BUILD, "bench", "wine_webview2.exe")


def main() -> None:
    runs = sys.argv[1] if len(sys.argv) > 1 else "2000"
    with harness.Xvfb(1280, 800) as x, wine.session(x.display) as session:
        runtime = webview2.FakeRuntime()
        try:
            session.env.update(runtime.env())
            session.env.pop("TESSIVAR_FAKE_WEBVIEW2_ACTIONS")
            done = session.run(BENCH, runs, timeout=600)
        finally:
            runtime.remove()
        sys.stdout.write(done.stdout)
        sys.stderr.write(done.stderr)
        sys.exit(done.returncode)


if __name__ == "__main__":
    main()
