#!/usr/bin/env python3
"""Runs one Wine test module; exits 77 (skipped) when there is no Windows build.

Usage: run.py test_module
"""
import os
import sys

import wine
from harness import run_module
from harness.run_module import SKIPPED

if __name__ == "__main__":
    if not os.path.exists(wine.EXE):
        print(f"skipped: no Windows build at {wine.EXE}")
        sys.exit(SKIPPED)
    sys.exit(run_module.main(sys.argv[1]))
