#!/usr/bin/env python3
"""Checks the program's WebView2 declarations against the SDK's WebView2.h.

The SDK header is not part of the repository; TESSIVAR_WEBVIEW2_SDK names a
folder that holds it (build/native/include of the Microsoft.Web.WebView2
package, 1.0.1823.32 or later: the program declares ICoreWebView2_19).
Without it, or without the mingw-w64 compiler, the check reports
itself skipped (exit 77).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))
COMPILER = os.environ.get("TESSIVAR_MINGW_CXX", "x86_64-w64-mingw32-g++-posix")


def sdk_iids(header_text: str) -> dict[str, str]:
    """Each interface's IID, from the MIDL_INTERFACE("...") before its C++ declaration."""
    found = re.finditer(r'MIDL_INTERFACE\("([0-9A-Fa-f-]{36})"\)\s*(\w+)\s*:', header_text)
    return {m.group(2): m.group(1) for m in found}


def compile_check(sdk: str, work: str, *defines: str) -> subprocess.CompletedProcess:
    return subprocess.run(
        [COMPILER, "-std=c++23", "-fsyntax-only", "-Wall", "-Wextra", "-DUNICODE", "-D_UNICODE",
         "-DWIN32_LEAN_AND_MEAN", "-DNOMINMAX", *defines, "-I", work, "-I", sdk,
         "-I", os.path.join(TOP, "host", "platform", "win32"), os.path.join(HERE, "webview2_layout.cpp")],
        capture_output=True, text=True)


def main() -> int:
    sdk = os.environ.get("TESSIVAR_WEBVIEW2_SDK")
    if not sdk:
        print("skipped: TESSIVAR_WEBVIEW2_SDK does not name a folder holding WebView2.h")
        return SKIPPED
    header = os.path.join(sdk, "WebView2.h")
    if not os.path.isfile(header):
        print(f"{header} does not exist")
        return 1
    if not shutil.which(COMPILER):
        print(f"skipped: no {COMPILER}")
        return SKIPPED
    with open(header, encoding="utf-8", errors="replace") as source:
        iids = sdk_iids(source.read())
    with tempfile.TemporaryDirectory() as work:
        # The SDK includes "EventToken.h"; mingw-w64 ships it in lower case.
        with open(os.path.join(work, "EventToken.h"), "w") as shim:
            shim.write("#include <eventtoken.h>\n")
        with open(os.path.join(work, "webview2_sdk_iids.hpp"), "w") as out:
            out.write("namespace sdk_iid {\n")
            for name, value in sorted(iids.items()):
                out.write(f'inline constexpr char {name}[] = "{value}";\n')
            out.write("}\n")
        checked = compile_check(sdk, work)
        if checked.returncode != 0:
            print(checked.stderr)
            print("the declarations disagree with the SDK header")
            return 1
        broken = compile_check(sdk, work, "-DTESSIVAR_EXPECT_FAILURE")
        if broken.returncode == 0 or "put_Bounds" not in broken.stderr:
            print("a deliberately wrong slot was not caught:\n" + broken.stderr)
            return 1
    print(f"every declared slot and IID agrees with {header} ({len(iids)} interfaces in the SDK)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
