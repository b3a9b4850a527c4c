#!/usr/bin/env python3
"""Compresses one file with gzip at level 9 and no timestamp or name in the
header, so the same input always gives the same bytes (as Debian wants its
manual pages and changelogs).

Usage: gzip_fixed.py INPUT OUTPUT
"""
import gzip
import sys

if __name__ == "__main__":
    source, target = sys.argv[1:]
    with open(source, "rb") as data:
        packed = gzip.compress(data.read(), 9, mtime=0)
    with open(target, "wb") as out:
        out.write(packed)
