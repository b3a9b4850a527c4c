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
    if not result.wasSuccessful() or result.testsRun == 0:
        return 1
    # A skip inside a subtest leaves the rest of its test running.
    whole = {test.id() for test, _ in result.skipped if not isinstance(test, unittest.case._SubTest)}
    return SKIPPED if len(whole) == result.testsRun else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
