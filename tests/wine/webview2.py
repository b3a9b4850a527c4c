"""The stand-in WebView2 runtime (tests/wine/fake_runtime) in the test prefix:
installing it where the program looks, registering it, driving it and
reading its log."""

from __future__ import annotations

import json
import os
import shutil
import tempfile

import harness
import wine

VERSION = "120.0.2210.91"
RUNTIME_DLL = ("EBWebView", "x64", "EmbeddedBrowserWebView.dll")
FAKE = os.path.join(wine.WIN_BUILD, "fake_runtime", "EmbeddedBrowserWebView.dll")
FAKE_WITHOUT_ENTRY = os.path.join(wine.WIN_BUILD, "fake_runtime_without_entry", "EmbeddedBrowserWebView.dll")
FAKE_LOADER = os.path.join(wine.WIN_BUILD, "fake_loader", "WebView2Loader.dll")
CLIENT_STATE = "Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
# What `reg add ... /reg:32` writes on 64-bit Windows (and Wine): the 32-bit view.
HKLM_32 = "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\EdgeUpdate\\ClientState\\" \
          "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
HKCU_32 = "HKEY_CURRENT_USER\\" + CLIENT_STATE
E_ACCESSDENIED = 0x80070005


class FakeRuntime:
    """One installation of the fake in a fresh folder on drive C, with its
    own log and action files. Its folder is named for the version it plays,
    as the runtime's version folders are."""

    def __init__(self, dll: str = FAKE, version: str = VERSION):
        self.root = tempfile.mkdtemp(prefix="fakewv-", dir=os.path.join(wine.PREFIX, "drive_c"))
        self.folder = os.path.join(self.root, version)
        target = os.path.join(self.folder, *RUNTIME_DLL)
        os.makedirs(os.path.dirname(target))
        shutil.copyfile(dll, target)
        self.log_path = os.path.join(self.root, "log.jsonl")
        self.actions_path = os.path.join(self.root, "actions.jsonl")
        open(self.actions_path, "w").close()

    def remove(self) -> None:
        shutil.rmtree(self.root, True)

    @property
    def windows_folder(self) -> str:
        return wine.windows_path(self.folder)

    def env(self, fail: str | None = None, by_variable: bool = True) -> dict[str, str]:
        extra = {"TESSIVAR_FAKE_WEBVIEW2_LOG": wine.windows_path(self.log_path),
                 "TESSIVAR_FAKE_WEBVIEW2_ACTIONS": wine.windows_path(self.actions_path)}
        if by_variable:
            extra["WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = self.windows_folder
        if fail:
            extra["TESSIVAR_FAKE_WEBVIEW2_FAIL"] = fail
        return extra

    def log(self) -> list[dict]:
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path, encoding="utf-8") as lines:
            return [json.loads(line) for line in lines if line.endswith("\n")]

    def calls(self, name: str) -> list[dict]:
        return [line for line in self.log() if line.get("call") == name]

    def act(self, **action) -> None:
        with open(self.actions_path, "a", encoding="utf-8") as out:
            out.write(json.dumps(action) + "\n")

    def wait_for(self, predicate, message: str):
        """The first log line for which predicate holds, once it is there."""
        def found():
            return next((line for line in self.log() if predicate(line)), None)
        return harness.wait_until(found, message=message)


def register(session: wine.Session, key: str, folder: str | None) -> None:
    """Sets (or, with None, deletes) the EBWebView value of the runtime's
    ClientState key."""
    if folder is None:
        wine.import_reg(session.env, f"[-{key}]\r\n")
    else:
        wine.import_reg(session.env, f'[{key}]\r\n"EBWebView"={wine.reg_string(folder)}\r\n')
