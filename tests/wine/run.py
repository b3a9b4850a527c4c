#!/usr/bin/env python3
"""Runs one Wine test module; exits 77 (skipped) when there is no Windows build.

Usage: run.py test_module
"""
import os
import sys
import unittest

import wine

SKIPPED = 77

if __name__ == "__main__":
    if not os.path.exists(wine.EXE):
        print(f"skipped: no Windows build at {wine.EXE}")
        sys.exit(SKIPPED)
    program = unittest.main(module=sys.argv[1], argv=[sys.argv[0], "-v"], exit=False)
    sys.exit(0 if program.result.wasSuccessful() else 1)
