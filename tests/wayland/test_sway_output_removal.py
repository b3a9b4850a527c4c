"""An output unplugged while its capture waits on the compositor: the capture
fails with a clear message and the other output is still captured, with
AddressSanitizer and UndefinedBehaviorSanitizer watching. sway 1.7 cannot
remove an output, so this runs a newer sway from the Debian root that
TESSIVAR_SWAY_ROOT names (made with ``debootstrap trixie`` and sway
installed); without one the test is skipped."""

from __future__ import annotations

import json
import os
import subprocess
import sys
import unittest

import harness

ROOT = os.environ.get("TESSIVAR_SWAY_ROOT", "")
SKIP = 77
if not ROOT or not os.path.exists(os.path.join(ROOT, "usr/bin/sway")):
    print("skipped: TESSIVAR_SWAY_ROOT names no Debian root with sway 1.8 or newer", file=sys.stderr)
    sys.exit(SKIP)


class Probe:
    """The display services on their own connection; they read nothing
    from the compositor between commands."""

    def __init__(self, env: dict[str, str]):
        self.process = subprocess.Popen([os.path.join(harness.build_dir(), "probes", "output_capture_probe")],
                                        env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)

    def ask(self, command: str) -> list[str]:
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        lines = [self.process.stdout.readline().strip()]
        while command == "outputs" and lines[-1] not in ("end", ""):
            lines.append(self.process.stdout.readline().strip())
        return lines

    def close(self) -> tuple[int, str]:
        self.process.stdin.close()
        status = self.process.wait(timeout=harness.DEADLINE)
        return status, self.process.stderr.read()


class OutputRemovalTest(unittest.TestCase):
    def test_an_output_unplugged_during_its_capture_fails_it_clearly(self):
        with harness.sway_headless(1600, 900, root=ROOT) as session:
            sock = harness.sway_socket(session)

            def sway(*command: str) -> str:
                return subprocess.run(["swaymsg", "-s", sock, *command], check=True, capture_output=True,
                                      text=True).stdout

            def outputs() -> list[str]:
                return [output["name"] for output in json.loads(sway("-r", "-t", "get_outputs"))]

            sway("create_output")
            sway("output HEADLESS-2 resolution 1280x720 position 1600 0")
            harness.wait_until(lambda: "HEADLESS-2" in outputs(), message="the second output")
            env = {"XDG_RUNTIME_DIR": session.runtime_dir,
                   "WAYLAND_DISPLAY": os.path.join(session.runtime_dir, session.wayland_display),
                   "ASAN_OPTIONS": "detect_leaks=0"}
            probe = Probe(env)
            try:
                self.assertEqual(probe.ask("outputs"), ["HEADLESS-1 1600 900", "HEADLESS-2 1280 720", "end"])
                self.assertEqual(probe.ask("capture HEADLESS-2 1280 720"), ["captured 1280 720"])
                # Gone at the compositor; the probe hears of it only within its capture.
                sway("output HEADLESS-2 unplug")
                harness.wait_until(lambda: "HEADLESS-2" not in outputs(), message="the second output unplugged")
                self.assertEqual(probe.ask("capture HEADLESS-2 1280 720"),
                                 ["failed: the compositor failed to capture HEADLESS-2: the output is gone"])
                self.assertEqual(probe.ask("capture HEADLESS-1 1600 900"), ["captured 1600 900"])
                self.assertEqual(probe.ask("outputs"), ["HEADLESS-1 1600 900", "end"])
            finally:
                status, errors = probe.close()
            self.assertEqual(status, 0, errors)
            self.assertNotIn("runtime error", errors)


if __name__ == "__main__":
    unittest.main()
