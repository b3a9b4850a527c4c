"""What scripts/start installs on a fresh machine: every package in its list
serves building or running the Linux program, none is there only for the
tests, the benchmarks, the packages or the Windows build, and every library
and tool the program's build asks for comes from that list."""

import functools
import glob
import os
import re
import subprocess
import unittest

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRIPTS = os.path.join(TOP, "scripts")

# Programs the program's build runs, and where it says so.
BUILD_PROGRAMS = {
    "g++": "the C++ compiler",
    "cmake": "the build system",
    "ninja": "scripts/setup's generator",
    "pkg-config": "find_package(PkgConfig)",
    "python3": "find_package(Python3): the page packer and the icon embedder",
    "brotli": "tools/pack_assets.py compresses the page with it",
}


def read(path: str) -> str:
    with open(path) as file:
        return file.read()


def listed(name: str) -> set[str]:
    with open(os.path.join(SCRIPTS, name)) as lines:
        return {line.split("#")[0].strip() for line in lines} - {""}


@functools.cache
def own_files(package: str) -> tuple[str, ...]:
    done = subprocess.run(["dpkg-query", "-L", package], capture_output=True, text=True)
    return tuple(done.stdout.split()) if done.returncode == 0 else ()


@functools.cache
def package_files(package: str) -> tuple[str, ...]:
    """The files of ``package`` and of the packages it depends on directly
    (first alternatives): what installing it brings for certain."""
    files = own_files(package)
    if not files:
        raise unittest.SkipTest(f"{package} is not installed: run scripts/setup")
    depends = subprocess.run(["dpkg-query", "-W", "-f", "${Pre-Depends}, ${Depends}", package],
                             capture_output=True, text=True).stdout
    for item in depends.split(","):
        name = item.split("|")[0].split("(")[0].split(":")[0].strip()
        if name:
            files += own_files(name)
    return files


def program_build_files() -> list[str]:
    """The CMake files the Linux program's build reads: not the tests', the
    benchmarks' or the Windows backend's."""
    files = [os.path.join(TOP, "CMakeLists.txt"), os.path.join(TOP, "host", "CMakeLists.txt")]
    files += glob.glob(os.path.join(TOP, "cmake", "*.cmake"))
    files += [path for path in glob.glob(os.path.join(TOP, "host", "platform", "*", "CMakeLists.txt"))
              if os.sep + "win32" + os.sep not in path]
    return [path for path in files if not path.endswith(("toolchain-mingw64.cmake", "packaging-windows.cmake"))]


def wanted_modules() -> set[str]:
    """pkg-config modules and CMake packages the program's build asks for."""
    modules = set()
    for path in program_build_files():
        text = read(path)
        for call in re.findall(r"pkg_check_modules\(([^)]*)\)", text):
            words = call.split()
            modules |= {w for w in words[1:] if w not in ("REQUIRED", "IMPORTED_TARGET", "QUIET")}
    return modules


def wanted_cmake_packages() -> set[str]:
    names = set()
    for path in program_build_files():
        names |= set(re.findall(r"find_package\((\w+)", read(path)))
    # Found through CMake itself or the C library.
    return names - {"PkgConfig", "Python3", "Threads", "GTest"}


class PackageLists(unittest.TestCase):
    def setUp(self):
        self.build = listed("packages-build.txt")

    def test_start_installs_only_the_build_list(self):
        self.assertEqual(re.findall(r"packages[-\w]*\.txt", read(os.path.join(SCRIPTS, "start"))), [])
        self.assertEqual(set(re.findall(r"packages[-\w]*\.txt", read(os.path.join(SCRIPTS, "setup")))),
                         {"packages-build.txt"})

    def test_the_build_list_shares_nothing_with_the_test_and_packaging_lists(self):
        for other in ("packages.txt", "packages-package.txt"):
            with self.subTest(list=other):
                self.assertEqual(self.build & listed(other), set())

    def test_every_package_in_the_build_list_serves_the_program_s_build(self):
        modules, cmake_packages = wanted_modules(), wanted_cmake_packages()
        for package in sorted(self.build):
            with self.subTest(package=package):
                reasons = []
                for path in package_files(package):
                    name = os.path.basename(path)
                    if path.startswith("/usr/bin/") and name in BUILD_PROGRAMS:
                        reasons.append(BUILD_PROGRAMS[name])
                    if name.endswith(".pc") and name[:-3] in modules:
                        reasons.append(f"pkg-config module {name[:-3]}")
                    if any(name in (f"{p}Config.cmake", f"{p}-config.cmake") for p in cmake_packages):
                        reasons.append(f"CMake package {name}")
                self.assertTrue(reasons, f"{package} serves neither building nor running the program")

    def test_the_build_list_provides_every_module_the_program_s_build_asks_for(self):
        shipped = {os.path.basename(path) for package in self.build for path in package_files(package)}
        for module in sorted(wanted_modules()):
            with self.subTest(module=module):
                self.assertIn(f"{module}.pc", shipped)
        for name in sorted(wanted_cmake_packages()):
            with self.subTest(package=name):
                self.assertTrue({f"{name}Config.cmake", f"{name}-config.cmake"} & shipped)
        for program in BUILD_PROGRAMS:
            with self.subTest(program=program):
                self.assertIn(program, shipped)


if __name__ == "__main__":
    unittest.main()
