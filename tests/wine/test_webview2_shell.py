"""tessivar.exe with the stand-in WebView2 runtime under Wine: how the shell
sets the web view up, serves both origins through the core's handlers,
answers the page's requests by id, sends events down the same channel, sizes
and focuses the browser, contains it, and fails at start-up with the cause."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest
from urllib.parse import quote

import harness
import wine
import webview2
from webview2 import FakeRuntime

PAGE = "http://tessivar.localhost"
FILES = "http://asset.localhost"
PAGE_DIST = os.path.join(wine.WIN_BUILD, "page-dist")


def page_file(path: str) -> bytes:
    with open(os.path.join(PAGE_DIST, path.lstrip("/")), "rb") as source:
        return source.read()


def script_path() -> str:
    return "/assets/" + next(n for n in os.listdir(os.path.join(PAGE_DIST, "assets")) if n.endswith(".js"))


def style_path() -> str:
    return "/assets/" + next(n for n in os.listdir(os.path.join(PAGE_DIST, "assets")) if n.endswith(".css"))


def headers_of(answer: dict) -> dict[str, str]:
    return dict(line.split(": ", 1) for line in answer["headers"].split("\r\n") if line)


class Running:
    """tessivar.exe running on the fake, with stdout and stderr in files."""

    def __init__(self, session: wine.Session, runtime: FakeRuntime, extra: dict[str, str]):
        self.runtime = runtime
        env = {**session.env, **runtime.env(), **extra}
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        self.process = subprocess.Popen(["wine", wine.EXE], env=env, stdin=subprocess.DEVNULL, stdout=self.out,
                                        stderr=self.err)
        self.messages = 0

    def stderr(self) -> str:
        self.err.seek(0)
        return self.err.read().decode("utf-8", "replace")

    def stop(self) -> None:
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.out.close()
        self.err.close()

    def answer_to(self, uri: str) -> dict:
        self.runtime.act(do="request", uri=uri)
        return self.runtime.wait_for(lambda line: line.get("request") == uri, f"the answer to {uri}")

    def send(self, request: dict | None, source: str = PAGE + "/index.html", raw: str | None = None) -> int:
        """Posts a message as the page would; returns its id."""
        self.messages += 1
        text = raw if raw is not None else json.dumps({"id": self.messages, "request": request})
        self.runtime.act(do="message", source=source, json=text)
        return self.messages

    def reply(self, message_id: int) -> dict:
        def posted(line):
            if line.get("call") != "CoreWebView2.PostWebMessageAsJson":
                return False
            return json.loads(line["json"]).get("id") == message_id
        return json.loads(self.runtime.wait_for(posted, f"the reply to {message_id}")["json"])["reply"]


class WebViewShell(wine.OnXvfb):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        for key in (webview2.HKLM_32, webview2.HKCU_32):
            webview2.register(cls.session, key, None)
        cls.temp = tempfile.mkdtemp(prefix="shell-temp-", dir=os.path.join(wine.PREFIX, "drive_c"))
        cls.session.set_temp_directory(cls.temp)
        cls.runtime = FakeRuntime()
        cls.app = Running(cls.session, cls.runtime, {})
        cls.runtime.wait_for(lambda line: line.get("call") == "CoreWebView2.Navigate", "the page to be loaded")

    @classmethod
    def tearDownClass(cls):
        cls.app.stop()
        cls.runtime.remove()
        shutil.rmtree(cls.temp, True)
        super().tearDownClass()

    def lens(self) -> int:
        return harness.wait_until(lambda: wine.xdotool(self.x.display, "search", "--name", "^Tessivar$").split(),
                                  message="the lens window")

    def test_the_web_view_is_set_up_before_the_page_loads(self):
        log = self.runtime.log()
        calls = [line["call"] for line in log if "call" in line]
        entry, = self.runtime.calls("CreateWebViewEnvironmentWithOptionsInternal")
        self.assertEqual((entry["apartment"], entry["runtime_kind"], entry["default_background"]), ("sta", 1, "0"))
        self.assertTrue(entry["user_data_folder"].endswith("\\org.tessivar.lens"), entry)
        self.assertEqual(self.runtime.calls("Environment.CreateCoreWebView2Controller")[0]["parent_class"],
                         "TessivarLens")
        settings = {line["call"].removeprefix("Settings.put_"): line["value"] for line in log
                    if line.get("call", "").startswith("Settings.put_")}
        self.assertEqual(settings, {
            "IsScriptEnabled": True, "IsWebMessageEnabled": True, "AreDefaultScriptDialogsEnabled": False,
            "IsStatusBarEnabled": False, "AreDevToolsEnabled": False, "AreDefaultContextMenusEnabled": False,
            "AreHostObjectsAllowed": False, "IsZoomControlEnabled": False, "IsBuiltInErrorPageEnabled": False,
            "AreBrowserAcceleratorKeysEnabled": False, "IsPinchZoomEnabled": False,
            "IsSwipeNavigationEnabled": False})
        self.assertEqual([line["argb"] for line in self.runtime.calls("Controller2.put_DefaultBackgroundColor")],
                         [[0, 0, 0, 0]])
        self.assertEqual([(line["uri"], line["context"])
                          for line in self.runtime.calls("CoreWebView2.AddWebResourceRequestedFilter")],
                         [(PAGE + "/*", 0), (FILES + "/*", 0)])
        for event in ("WebResourceRequested", "WebMessageReceived", "NavigationStarting", "NewWindowRequested",
                      "ProcessFailed"):
            self.assertEqual([line["query"] for line in self.runtime.calls("CoreWebView2.add_" + event)],
                             ["0x00000000"], event)
        self.assertEqual(self.runtime.calls("CoreWebView2.Navigate")[0]["uri"], PAGE + "/index.html")
        self.assertLess(calls.index("Controller.put_IsVisible"), calls.index("CoreWebView2.Navigate"))
        self.assertEqual(self.runtime.calls("Controller.put_Bounds")[0]["rect"], [0, 0, 256, 256])
        self.assertFalse([line for line in log if "unexpected_slot" in line or "over_released" in line])

    def test_both_origins_are_answered_through_the_core_handlers(self):
        picture = os.path.join(self.temp, "Zoë Ångström", "shot.png")
        os.makedirs(os.path.dirname(picture), exist_ok=True)
        png = b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 4
        with open(picture, "wb") as out:
            out.write(png)
        windows_picture = wine.windows_path(picture)
        encoded = quote(windows_picture.replace("\\", "/"), safe="-_.!~*'()")
        script = page_file(script_path())
        cases = [
            (PAGE + "/", 200, "text/html", page_file("index.html")),
            (PAGE + "/index.html", 200, "text/html", page_file("index.html")),
            (PAGE + script_path() + "?x", 200, "text/javascript", script),
            (PAGE + script_path() + "#y", 200, "text/javascript", script),
            (PAGE + script_path() + "/", 200, "text/javascript", script),
            (PAGE + style_path(), 200, "text/css", page_file(style_path())),
            (PAGE + "/plome.svg", 200, "image/svg+xml", page_file("plome.svg")),
            (PAGE + "/nothing-here.js", 404, None, b""),
            (FILES + "/" + encoded + "?123", 200, "image/png", png),
            (FILES + "/" + quote(windows_picture.replace("\\", "/") + "/../shot.png", safe=""), 403, None, b""),
            (FILES + "/" + quote("C:/no/such/file.png", safe=""), 404, None, b""),
        ]
        for uri, status, media_type, body in cases:
            with self.subTest(uri):
                answer = self.app.answer_to(uri)
                self.assertTrue(answer["answered"], answer)
                self.assertEqual(answer["status"], status)
                self.assertEqual(bytes.fromhex(answer["body_hex"]), body)
                headers = headers_of(answer)
                self.assertEqual(headers.get("Content-Type"), media_type)
                if media_type == "text/html":
                    policy = headers["Content-Security-Policy"]
                    self.assertIn("img-src 'self' asset: " + FILES, policy)
                    self.assertIn("script-src 'self' 'sha256-", policy)
        # A request outside both origins never reaches the program.
        self.app.runtime.act(do="request", uri="http://elsewhere.localhost/")
        self.assertFalse(self.runtime.wait_for(lambda l: l.get("request") == "http://elsewhere.localhost/",
                                               "the unfiltered request")["filtered"])

    def test_requests_are_answered_under_their_id_and_only_from_the_page(self):
        path = self.app.reply(self.app.send({"command": "get_screenshot_path", "args": {}}))
        self.assertEqual(path, {"ok": True, "value": wine.windows_path(os.path.join(self.temp, "screenshot.png"))})
        foreign = self.app.reply(self.app.send({"command": "get_screenshot_path", "args": {}},
                                               source="http://evil.localhost/x.html"))
        self.assertEqual(foreign, {"ok": False, "error": "not permitted: requests from http://evil.localhost"})
        unknown = self.app.reply(self.app.send({"command": "Get_screenshot_path", "args": {}}))
        self.assertEqual(unknown, {"ok": False, "error": "command Get_screenshot_path not found"})
        shapeless = self.app.reply(self.app.send(None, raw=json.dumps({"id": self.app.messages + 1})))
        self.assertEqual(shapeless, {"ok": False, "error": "malformed message"})
        # Without an id nobody can be answered: reported on stderr, never posted.
        self.app.send(None, raw='{"hello": 1}')
        harness.wait_until(lambda: "a page message without a request id: {\"hello\": 1}" in self.app.stderr(),
                           message="the report of the message without an id")

    def test_set_size_moves_the_browser_bounds_and_show_focuses_it(self):
        self.assertEqual(self.app.reply(self.app.send(
            {"service": "window", "op": "set_size", "args": {"width": 300, "height": 150}})), {"ok": True, "value": None})
        bounds = self.runtime.wait_for(lambda l: l.get("call") == "Controller.put_Bounds" and l["rect"][2] == 300,
                                       "the new bounds")
        self.assertEqual(bounds["rect"], [0, 0, 300, 150])
        self.assertEqual(self.app.reply(self.app.send({"service": "window", "op": "show", "args": {}})),
                         {"ok": True, "value": None})
        focus = self.runtime.wait_for(lambda l: l.get("call") == "Controller.MoveFocus", "MoveFocus")
        self.assertEqual((focus["reason"], focus["focused"]), (0, True))
        harness.wait_until(lambda: wine.visible_windows(self.x.display, "--name", "^Tessivar$"),
                           message="the lens to be visible")
        self.app.reply(self.app.send({"service": "window", "op": "hide", "args": {}}))

    def test_a_hotkey_press_comes_down_the_message_channel(self):
        subprocess.run(["xset", "r", "off"], env=self.x.env, check=True)  # Wine ignores MOD_NOREPEAT
        registered = self.app.reply(self.app.send(
            {"service": "global_shortcut", "op": "register", "args": {"shortcut": "Ctrl+Alt+A"}}))
        self.assertEqual(registered, {"ok": True, "value": None})
        # Wine delivers hotkeys only while the X focus is on one of its windows.
        self.app.reply(self.app.send({"service": "window", "op": "show", "args": {}}))
        lens = harness.wait_until(lambda: wine.visible_windows(self.x.display, "--name", "^Tessivar$"),
                                  message="the lens window")[0]
        wine.xdotool(self.x.display, "windowfocus", "--sync", str(lens))
        wine.xdotool(self.x.display, "key", "ctrl+alt+a")
        event = self.runtime.wait_for(lambda l: l.get("call") == "CoreWebView2.PostWebMessageAsJson"
                                      and "event" in json.loads(l["json"]), "the hotkey event")
        self.assertEqual(json.loads(event["json"]), {"event": "global_shortcut", "payload": "Ctrl+Alt+A"})
        self.app.reply(self.app.send({"service": "window", "op": "hide", "args": {}}))

    def test_a_toggle_request_comes_down_the_message_channel_as_a_press_of_the_toggle_hotkey(self):
        shortcut = {"shortcut": "Ctrl+Alt+A"}
        if not self.app.reply(self.app.send({"service": "global_shortcut", "op": "is_registered", "args": shortcut}))[
                "value"]:
            self.app.reply(self.app.send({"service": "global_shortcut", "op": "register", "args": shortcut}))

        def events():
            return [json.loads(line["json"]) for line in self.runtime.calls("CoreWebView2.PostWebMessageAsJson")
                    if "event" in json.loads(line["json"])]
        before = len(events())
        done = self.session.run(wine.EXE, "--toggle")
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "", ""))
        harness.wait_until(lambda: len(events()) > before, message="the toggle event")
        self.assertEqual(events()[before:], [{"event": "global_shortcut", "payload": "Ctrl+Alt+A"}])

    def test_the_browser_stays_on_the_page(self):
        cases = [("navigate", PAGE + "/index.html", False), ("navigate", "https://example.com/", True),
                 ("navigate", "http://tessivar.localhost.evil.com/", True), ("navigate", "file:///C:/", True)]
        for action, uri, cancelled in cases:
            with self.subTest(uri):
                self.runtime.act(do=action, uri=uri)
                self.assertEqual(self.runtime.wait_for(lambda l: l.get("navigation") == uri, uri)["cancelled"],
                                 cancelled)
        self.runtime.act(do="new_window", uri="https://example.com/")
        self.assertTrue(self.runtime.wait_for(lambda l: "new_window" in l, "the new window")["handled"])

    def test_a_failed_page_process_is_reported_and_the_page_reloaded(self):
        self.runtime.act(do="process_failed", kind=1)
        self.runtime.wait_for(lambda l: l.get("call") == "CoreWebView2.Reload", "the reload")
        harness.wait_until(lambda: "the web view's process failed (kind 1); reloading the page" in self.app.stderr(),
                           message="the report")

    def test_zz_every_object_handed_out_is_given_back(self):
        # Runs last (by name): after every kind of event above.
        self.runtime.act(do="audit")
        audit = self.runtime.wait_for(lambda l: "audit" in l, "the audit")["audit"]
        kept = {name: count for name, count in audit.items() if count != 0}
        # What the shell holds for the life of the process, once each.
        self.assertEqual(sorted(kept.items()), [("Controller#2", 1), ("CoreWebView2#3", 1), ("Environment#1", 1)])
        self.assertFalse([l for l in self.runtime.log() if "over_released" in l or "unexpected_slot" in l])
        transient = [l for l in self.runtime.log() if "invoked" in l and "args_references" in l]
        self.assertTrue(transient)
        self.assertEqual({l["args_references"] for l in transient}, {1}, "arguments released after each call")


class StartUpFailure(wine.OnXvfb):
    """Each way the web view cannot be created: status 101, the fixed message
    with the cause, and no tray icon left behind."""

    def test_each_failure_ends_with_101_the_cause_and_no_tray_icon(self):
        cases = [
            ("no runtime", None, {}, "the Microsoft Edge WebView2 Runtime is not installed"),
            ("a DLL without the entry point", webview2.FAKE_WITHOUT_ENTRY, {},
             "does not export CreateWebViewEnvironmentWithOptionsInternal"),
            ("environment failing", webview2.FAKE, {"TESSIVAR_FAKE_WEBVIEW2_FAIL": "environment:0x80070005"},
             "creating the WebView2 environment failed: "),
            ("controller failing", webview2.FAKE, {"TESSIVAR_FAKE_WEBVIEW2_FAIL": "controller:0x80070005"},
             "creating the WebView2 controller failed: "),
        ]
        for key in (webview2.HKLM_32, webview2.HKCU_32):
            webview2.register(self.session, key, None)
        temp = tempfile.mkdtemp(prefix="fail-temp-", dir=os.path.join(wine.PREFIX, "drive_c"))
        self.addCleanup(shutil.rmtree, temp, True)
        self.session.set_temp_directory(temp)
        for name, dll, extra, cause in cases:
            with self.subTest(name):
                env = dict(extra)
                if dll:
                    runtime = FakeRuntime(dll)
                    self.addCleanup(runtime.remove)
                    env = {**runtime.env(), **extra}
                saved = dict(self.session.env)
                self.session.env.update(env)
                try:
                    with wine.MapWatcher(self.x.display) as watcher:
                        done = self.session.run(wine.EXE)
                finally:
                    self.session.env.clear()
                    self.session.env.update(saved)
                self.assertEqual(done.returncode, 101, done.stderr)
                lines = done.stderr.splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("shell application failed to run: "), lines)
                self.assertIn(cause, lines[0])
                if "failing" in name:
                    self.assertIn("(HRESULT 0x80070005)", lines[0])
                self.assertIn(wine.tray_window(self.x.display, visible=False), watcher.mapped)
                self.assertIsNone(wine.tray_window(self.x.display), "the tray icon is gone")


if __name__ == "__main__":
    unittest.main()
