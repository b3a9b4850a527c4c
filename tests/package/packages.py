"""Where the packages are and which version they carry: the version the
build was configured with, read from its cache."""

import os
import re

import harness

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
WIN_BUILD = os.environ.get("TESSIVAR_WIN_BUILD") or os.path.join(TOP, "build-win")
APP_ID = "org.tessivar.lens"


def version() -> str:
    with open(os.path.join(harness.build_dir(), "CMakeCache.txt")) as cache:
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", cache.read(), re.M).group(1)


def deb() -> str:
    return os.path.join(harness.build_dir(), "dist", f"tessivar_{version()}_amd64.deb")


def windows_zip() -> str:
    return os.path.join(WIN_BUILD, "dist", f"tessivar-{version()}-windows-x64.zip")


def windows_setup() -> str:
    return os.path.join(WIN_BUILD, "dist", f"tessivar-{version()}-windows-x64-setup.exe")
