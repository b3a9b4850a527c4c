"""The include-floor check: the checkout passes, and each planted include
that runs sideways or up, or a folder without a floor, fails it."""

import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CHECK = ROOT / "scripts" / "check-layers"

# (file that gets the include, header it includes, what the check must name)
PLANTED = [
    ("core/bridge.cpp", "page_view.hpp", "platform/gtk"),
    ("platform/gtk/page_view.cpp", "layer_lens_window.hpp", "platform/wayland"),
    ("platform/gtk/page_view.cpp", "x11_lens_window.hpp", "platform/x11/shell"),
    ("platform/x11/capture.cpp", "x11_hotkeys.hpp", "platform/x11/shell"),
    ("platform/wayland/outputs.cpp", "x11_shell.hpp", "platform/x11/shell"),
    ("platform/gio/session_bus.cpp", "display_choice.hpp", "platform/linux"),
    ("platform/x11/shell/x11_shell.cpp", "lens_shell.hpp", "platform/gtk/start"),
    ("platform/win32/win32_shell.cpp", "dpi.hpp", None),  # its own folder: allowed
]


def run_check(root):
    return subprocess.run([str(CHECK), str(root)], capture_output=True, text=True)


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp())
        shutil.copytree(ROOT / "host", self.scratch / "host")

    def tearDown(self):
        shutil.rmtree(self.scratch)

    def test_the_checkout_passes(self):
        result = run_check(ROOT)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_planted_includes(self):
        for where, header, named in PLANTED:
            with self.subTest(where=where, header=header):
                path = self.scratch / "host" / where
                original = path.read_text()
                path.write_text(f'#include "{header}"\n' + original)
                try:
                    result = run_check(self.scratch)
                finally:
                    path.write_text(original)
                if named is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                else:
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(f"from {named} ", result.stderr)

    def test_a_folder_without_a_floor_fails(self):
        room = self.scratch / "host" / "platform" / "newroom"
        room.mkdir()
        (room / "thing.hpp").write_text("#pragma once\n")
        result = run_check(self.scratch)
        self.assertEqual(result.returncode, 1)
        self.assertIn("has no floor", result.stderr)


if __name__ == "__main__":
    unittest.main()
