"""A test module's exit status as CTest reads it: skipped (77) only when no
test in it could run, never passed."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SKIPPED_CLASS = """
class A(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        raise unittest.SkipTest("cannot run here")
    def test_a(self):
        pass
"""
PASSING_CLASS = """
class B(unittest.TestCase):
    def test_b(self):
        pass
"""

# (case, module body after "import unittest", exit status)
MODULES = [
    ("every test passes", PASSING_CLASS, 0),
    ("a class skipped in its set-up", SKIPPED_CLASS, 77),
    ("a skipped class beside one that runs", SKIPPED_CLASS + PASSING_CLASS, 0),
    ("every test skipped by a decorator",
     '@unittest.skip("no")\nclass C(unittest.TestCase):\n    def test_c(self):\n        pass\n', 77),
    ("one subtest skipped, the other runs", """
class D(unittest.TestCase):
    def test_d(self):
        for i in range(2):
            with self.subTest(i=i):
                if i:
                    self.skipTest("not this one")
""", 0),
    ("a failure beside a skip", """
class E(unittest.TestCase):
    def test_e(self):
        self.fail()
    def test_f(self):
        self.skipTest("no")
""", 1),
    ("no test at all", "", 1),
]


class RunModuleTest(unittest.TestCase):
    def test_the_exit_status_of_each_kind_of_module(self):
        for case, body, status in MODULES:
            with self.subTest(case), tempfile.TemporaryDirectory() as directory:
                with open(os.path.join(directory, "test_sample.py"), "w") as file:
                    file.write("import unittest\n" + textwrap.dedent(body))
                done = subprocess.run([sys.executable, "-m", "harness.run_module", "test_sample"], cwd=directory,
                                      env={**os.environ, "PYTHONPATH": TESTS}, capture_output=True, text=True)
                self.assertEqual(done.returncode, status, done.stderr)


if __name__ == "__main__":
    unittest.main()
