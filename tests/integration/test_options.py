"""The program's options: --help and --version print and end with 0, any
other argument ends with a usage line and 2; all before the screenshot or
any part of the shell, so without a display too."""

import os
import re
import subprocess
import tempfile
import unittest

import harness

USAGE = "Usage: tessivar [--help | --version | --toggle]\n"


class OptionsTest(unittest.TestCase):
    def run_program(self, *arguments: str) -> tuple[int, str, str]:
        with tempfile.TemporaryDirectory(prefix="tessivar-options-") as tmp:
            env = {"PATH": "/usr/bin:/bin", "TMPDIR": tmp, "XDG_RUNTIME_DIR": tmp}
            done = subprocess.run([os.path.join(harness.build_dir(), "tessivar"), *arguments], env=env,
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=harness.DEADLINE)
            self.assertEqual(os.listdir(tmp), [], "nothing captured, nothing claimed")
        return done.returncode, done.stdout, done.stderr

    def test_version_and_help_print_on_stdout_and_end_with_zero(self):
        status, out, err = self.run_program("--version")
        self.assertEqual((status, err), (0, ""))
        self.assertRegex(out, r"^tessivar \d+\.\d+\.\d+\n$")
        status, out, err = self.run_program("--help")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith(USAGE))
        self.assertIn("--version", out)

    def test_any_other_argument_ends_with_a_usage_line_and_two(self):
        for arguments in (["--bogus"], ["-h"], ["screenshot.png"], ["--version", "--zoom=2"], ["--toggle", "now"],
                          [""]):
            with self.subTest(arguments=arguments):
                status, out, err = self.run_program(*arguments)
                refused = next(a for a in arguments if a not in ("--help", "--version", "--toggle"))
                self.assertEqual((status, out, err),
                                 (2, "", f"tessivar: unknown argument '{refused}'\n{USAGE}"))

    def test_the_version_is_the_project_s(self):
        with open(os.path.join(harness.build_dir(), "CMakeCache.txt")) as cache:
            version = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", cache.read(), re.M).group(1)
        self.assertEqual(self.run_program("--version")[1], f"tessivar {version}\n")


if __name__ == "__main__":
    unittest.main()
