"""Runs one test module as ``python3 -m unittest -v`` does, but tells CTest
when none of its tests could run: every test skipped exits with SKIPPED, so
the module is reported as skipped, never as passed.

Usage: python3 -m harness.run_module test_module
"""
import sys
import unittest

SKIPPED = 77  # the tests' SKIP_RETURN_CODE


def main(module: str) -> int:
    result = unittest.main(module=module, argv=[sys.argv[0], "-v"], exit=False).result
    if not result.wasSuccessful():
        return 1
    # A skip inside a subtest leaves the rest of its test running; a class
    # skipped in its set-up counts no test as run.
    skipped_tests = {test.id() for test, _ in result.skipped
                     if isinstance(test, unittest.TestCase) and not isinstance(test, unittest.case._SubTest)}
    if result.testsRun == len(skipped_tests):
        return SKIPPED if result.skipped else 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
