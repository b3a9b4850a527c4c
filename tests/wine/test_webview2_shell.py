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
ENTRY = "CreateWebViewEnvironmentWithOptionsInternal"
ARGUMENTS = "--force-color-profile=srgb --disable-features=CalculateNativeWinOcclusion"
MEMORY = "CoreWebView2_19.put_MemoryUsageTargetLevel"
NORMAL, LOW = 0, 1
LAUNCH_PROBE = os.path.join(wine.WIN_BUILD, "probes", "launch_probe.exe")


def page_file(path: str) -> bytes:
    with open(os.path.join(PAGE_DIST, path.lstrip("/")), "rb") as source:
        return source.read()


def script_path() -> str:
    return "/assets/" + next(n for n in os.listdir(os.path.join(PAGE_DIST, "assets")) if n.endswith(".js"))


def style_path() -> str:
    return "/assets/" + next(n for n in os.listdir(os.path.join(PAGE_DIST, "assets")) if n.endswith(".css"))


def headers_of(answer: dict) -> dict[str, str]:
    # One "Name: value" a line, joined by a newline, as the runtime's documentation writes them.
    assert "\r" not in answer["headers"], answer["headers"]
    return dict(line.split(": ", 1) for line in answer["headers"].split("\n") if line)


def log_folder() -> str:
    """The program's folder under LOCALAPPDATA in the test prefix."""
    users = os.path.join(wine.PREFIX, "drive_c", "users")
    for user in os.listdir(users):
        for local in (("AppData", "Local"), ("Local Settings", "Application Data")):
            folder = os.path.join(users, user, *local, "org.tessivar.lens")
            if os.path.isdir(folder):
                return folder
    raise FileNotFoundError("no org.tessivar.lens folder under " + users)


def log_text() -> str:
    path = os.path.join(log_folder(), "tessivar.log")
    if not os.path.exists(path):
        return ""
    with open(path, encoding="utf-8", errors="replace") as log:
        return log.read()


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

    def wait_for_exit(self) -> int:
        return self.process.wait(harness.DEADLINE)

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


class OnFakeRuntime(wine.OnXvfb):
    """One tessivar.exe on a fresh stand-in runtime for the whole class, its page loaded."""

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


class WebViewShell(OnFakeRuntime):

    def lens(self) -> int:
        return harness.wait_until(lambda: wine.xdotool(self.x.display, "search", "--name", "^Tessivar$").split(),
                                  message="the lens window")

    def test_the_web_view_is_set_up_before_the_page_loads(self):
        log = self.runtime.log()
        calls = [line["call"] for line in log if "call" in line]
        entry, = self.runtime.calls("CreateWebViewEnvironmentWithOptionsInternal")
        self.assertEqual((entry["apartment"], entry["runtime_kind"], entry["default_background"]), ("sta", 1, "0"))
        self.assertTrue(entry["user_data_folder"].endswith("\\org.tessivar.lens"), entry)
        options, = [line["options_read"] for line in log if "options_read" in line]
        # Unset strings are null, as in Microsoft's own options object; the
        # target is the oldest runtime with every interface the glue calls.
        self.assertEqual(options, {"AdditionalBrowserArguments": ARGUMENTS, "Language": None,
                                   "TargetCompatibleBrowserVersion": "114.0.1823.32",
                                   "AllowSingleSignOnUsingOSPrimaryAccount": False, "EnableTrackingPrevention": False,
                                   "browser_arguments": ARGUMENTS})
        # The environment handed over is asked for its interface, as Microsoft's loader does.
        self.assertIn("{B96D755E-0319-4E92-A296-23436F46A1FC}",
                      [line["iid"] for line in self.runtime.calls("Environment.QueryInterface") if line["found"]])
        # The hidden window's browser is hidden too.
        self.assertEqual(self.runtime.calls("Controller.put_IsVisible")[0]["value"], False)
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
        self.assertEqual([line["query"] for line in self.runtime.calls("Environment5.add_BrowserProcessExited")],
                         ["0x00000000"])
        # The web view of the hidden lens starts at the LOW memory target.
        self.assertEqual(self.runtime.calls(MEMORY)[0]["level"], LOW)
        self.assertLess(calls.index(MEMORY), calls.index("CoreWebView2.Navigate"))
        self.assertEqual(self.runtime.calls("CoreWebView2.Navigate")[0]["uri"], PAGE + "/index.html")
        self.assertLess(calls.index("Controller.put_IsVisible"), calls.index("CoreWebView2.Navigate"))
        self.assertEqual(self.runtime.calls("Controller.put_Bounds")[0]["rect"], [0, 0, 256, 256])
        self.assertFalse([line for line in log if "unexpected_slot" in line or "over_released" in line])

    def test_the_background_variable_does_not_outlive_the_creation(self):
        self.runtime.act(do="getenv", name="WEBVIEW2_DEFAULT_BACKGROUND_COLOR")
        self.assertIsNone(self.runtime.wait_for(lambda l: "getenv" in l, "the variable")["value"])

    def test_the_log_says_where_the_runtime_was_found_and_how_creation_went(self):
        text = harness.wait_until(lambda: "creating the WebView2 controller: done" in log_text() and log_text(),
                                  message="the start in the log")
        for line in ("start: tessivar 1.3.0 on Windows ",
                     "DPI awareness: ",
                     "WebView2 runtime: the fixed-version WebView2 runtime: " + self.runtime.windows_folder,
                     "creating the WebView2 environment: done",
                     f"WebView2 runtime version {webview2.VERSION}, browser arguments \"{ARGUMENTS}\""):
            self.assertIn(line, text)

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
                self.assertEqual(answer["reason"], {200: "OK", 403: "Forbidden", 404: "Not Found"}[status])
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

    def test_a_request_the_glue_cannot_read_is_answered_500(self):
        for broken in ("get_Request", "get_Uri"):
            with self.subTest(broken):
                uri = PAGE + "/index.html?" + broken
                self.runtime.act(do="request", uri=uri, broken=broken)
                answer = self.runtime.wait_for(lambda line: line.get("request") == uri, f"the answer to {uri}")
                self.assertTrue(answer["answered"], answer)
                self.assertEqual((answer["status"], answer["reason"], answer["body_size"]),
                                 (500, "Internal Server Error", 0))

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
        # Once the window's activation is over, the keys go to the browser's window, not the lens.
        self.runtime.act(do="focus")
        self.assertEqual(self.runtime.wait_for(lambda l: "focus" in l, "the focus")["focus"], "FakeWebView2Browser")
        visible = [l["value"] for l in self.runtime.calls("Controller.put_IsVisible")]
        self.assertEqual(visible[-1], True)
        # Hidden, the browser is asked to use little memory; shown, as usual.
        self.assertEqual(self.runtime.calls(MEMORY)[-1]["level"], NORMAL)
        self.app.reply(self.app.send({"service": "window", "op": "hide", "args": {}}))
        self.assertEqual([l["value"] for l in self.runtime.calls("Controller.put_IsVisible")][-1], False)
        self.assertEqual(self.runtime.calls(MEMORY)[-1]["level"], LOW)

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
        self.assertEqual(self.runtime.calls(MEMORY)[-1]["level"], LOW, "the hidden lens's target")
        log_before = len(self.runtime.log())
        done = self.session.run(wine.EXE, "--toggle")
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "", ""))
        harness.wait_until(lambda: len(events()) > before, message="the toggle event")
        self.assertEqual(events()[before:], [{"event": "global_shortcut", "payload": "Ctrl+Alt+A"}])
        # NORMAL again before the page hears of the press, while the lens is still hidden.
        since = self.runtime.log()[log_before:]
        woken = [i for i, l in enumerate(since) if l.get("call") == MEMORY]
        told = [i for i, l in enumerate(since) if l.get("call") == "CoreWebView2.PostWebMessageAsJson"
                and '"event"' in l["json"]]
        self.assertEqual([since[i]["level"] for i in woken], [NORMAL])
        self.assertLess(woken[0], told[0])
        self.assertFalse(wine.visible_windows(self.x.display, "--name", "^Tessivar$"))
        self.app.reply(self.app.send({"service": "window", "op": "hide", "args": {}}))
        self.assertEqual(self.runtime.calls(MEMORY)[-1]["level"], LOW)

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

    def test_zz_every_object_handed_out_is_given_back(self):
        # Runs last (by name): after every kind of event above.
        self.runtime.act(do="audit")
        audit = self.runtime.wait_for(lambda l: "audit" in l, "the audit")["audit"]
        kept = {name: count for name, count in audit.items() if count != 0}
        # What the shell holds for the life of the process, once each; the
        # environment also by the request handler, which makes the answers
        # with it, and by the watch on its browser's exit.
        self.assertEqual(sorted(kept.items()), [("Controller#2", 1), ("CoreWebView2#3", 1), ("Environment#1", 3)])
        self.assertFalse([l for l in self.runtime.log() if "over_released" in l or "unexpected_slot" in l])
        transient = [l for l in self.runtime.log() if "invoked" in l and "args_references" in l]
        self.assertTrue(transient)
        self.assertEqual({l["args_references"] for l in transient}, {1}, "arguments released after each call")


class PageLoss(OnFakeRuntime):
    """Each way the runtime reports a failed process: a lost page is forgotten,
    hidden and loaded again, so that the reloaded page's hotkey registration
    succeeds and the next press reaches it; a lost browser brings a new web
    view in the same window, a few times a minute at most."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        subprocess.run(["xset", "r", "off"], env=cls.x.env, check=True)  # Wine ignores MOD_NOREPEAT

    def barrier(self) -> None:
        """Every action given so far has been played."""
        self.runtime.act(do="audit")
        count = len([l for l in self.runtime.log() if "audit" in l])
        harness.wait_until(lambda: len([l for l in self.runtime.log() if "audit" in l]) > count,
                           message="the fake to catch up")

    def register(self) -> dict:
        return self.app.reply(self.app.send(
            {"service": "global_shortcut", "op": "register", "args": {"shortcut": "Ctrl+Alt+A"}}))

    def press_reaches_the_page(self) -> None:
        posted = len(self.events())
        self.app.reply(self.app.send({"service": "window", "op": "show", "args": {}}))
        lens = harness.wait_until(lambda: wine.visible_windows(self.x.display, "--name", "^Tessivar$"),
                                  message="the lens window")[0]
        # Wine delivers hotkeys only while the X focus is on one of its windows.
        wine.xdotool(self.x.display, "windowfocus", "--sync", str(lens))
        wine.xdotool(self.x.display, "key", "ctrl+alt+a")
        harness.wait_until(lambda: len(self.events()) > posted, message="the hotkey event")
        web_views = {l["web_view"] for l in self.runtime.calls("CoreWebView2.Navigate")}
        newest = sorted(web_views, key=lambda name: int(name.split("#")[1]))[-1]
        self.assertEqual(self.events()[-1]["web_view"], newest, "the event went to the page shown now")
        self.app.reply(self.app.send({"service": "window", "op": "hide", "args": {}}))

    def events(self) -> list[dict]:
        return [l for l in self.runtime.calls("CoreWebView2.PostWebMessageAsJson") if '"event"' in l["json"]]

    def reports(self) -> list[int]:
        """Where in the fake's log each report of an unresponsive renderer is."""
        return [i for i, l in enumerate(self.runtime.log()) if l.get("reported") == 2]

    def test_each_kind_of_failure(self):
        self.assertEqual(self.register(), {"ok": True, "value": None})
        earlier = len(self.app.stderr())
        cases = [
            # kind, what the notice says (None: nothing lost)
            (6, None),  # GPU: the runtime brings it back; the page stays
            (1, "render process exited"),
            (0, "browser process exited"),
        ]
        for kind, said in cases:
            with self.subTest(kind=kind):
                reloads = len(self.runtime.calls("CoreWebView2.Reload"))
                environments = len(self.runtime.calls("CreateWebViewEnvironmentWithOptionsInternal"))
                self.runtime.act(do="process_failed", kind=kind)
                if kind == 0:
                    harness.wait_until(lambda: len(self.runtime.calls("CoreWebView2.Navigate")) > environments,
                                       message="the new web view")
                self.barrier()
                self.assertEqual(len(self.runtime.calls("CoreWebView2.Reload")) - reloads, 1 if kind == 1 else 0)
                if said is None:
                    self.assertNotIn("loading the page again", self.app.stderr()[earlier:])
                    self.assertEqual(self.register()["ok"], False, "the page and its hotkey are still there")
                else:
                    notice = f"the page's {said}; loading the page again"
                    harness.wait_until(lambda: notice in self.app.stderr(), message=notice)
                    self.assertEqual(self.app.stderr().count(notice), 1)
                    self.assertEqual(self.register(), {"ok": True, "value": None})
                self.press_reaches_the_page()
        self.assertIn("the web view's GPU process exited", log_text())
        self.assertIn("the web view was built again", log_text())
        # The rebuilt web view of the hidden lens is at the LOW target from the start.
        newest = self.runtime.calls("CoreWebView2.Navigate")[-1]["web_view"]
        self.assertEqual([l["level"] for l in self.runtime.calls(MEMORY) if l["web_view"] == newest][:1], [LOW])

    def test_an_unresponsive_renderer_is_reloaded_only_when_the_reports_go_on(self):
        notice = "the page's render process stopped responding; loading the page again"
        reloads = len(self.runtime.calls("CoreWebView2.Reload"))
        earlier = len(log_text())
        # A busy moment: two reports, then the renderer answers again and the page speaks.
        self.runtime.act(do="hang", every_ms=3000)
        harness.wait_until(lambda: len(self.reports()) >= 2, message="two reports")
        self.runtime.act(do="respond")
        self.barrier()
        self.assertEqual(len(self.runtime.calls("CoreWebView2.Reload")), reloads)
        self.assertNotIn(notice, self.app.stderr())
        self.app.reply(self.app.send({"service": "window", "op": "hide", "args": {}}))
        # A real hang: reported on, and the page reloaded once, at the third report.
        first = len(self.reports())
        self.runtime.act(do="hang", every_ms=1000)
        harness.wait_until(lambda: len(self.runtime.calls("CoreWebView2.Reload")) > reloads, message="the reload")
        self.runtime.act(do="respond")
        self.barrier()
        log = self.runtime.log()
        reload_at = next(i for i, l in enumerate(log)
                         if i > self.reports()[first] and l.get("call") == "CoreWebView2.Reload")
        self.assertEqual(len([i for i in self.reports()[first:] if i < reload_at]), 3)
        self.assertEqual(len(self.runtime.calls("CoreWebView2.Reload")), reloads + 1)
        harness.wait_until(lambda: notice in self.app.stderr(), message=notice)
        self.assertEqual(self.app.stderr().count(notice), 1)
        # One log line a report, the one that acts saying so.
        lines = [l for l in log_text()[earlier:].splitlines() if "render process stopped responding (report" in l]
        self.assertEqual(len(lines), len(self.reports()))
        self.assertEqual(len([l for l in lines if l.endswith("(report 3): loading the page again")]), 1)

    def test_zz_a_browser_that_keeps_exiting_ends_the_program(self):
        # Runs last (by name): one rebuild already happened above.
        for rebuilt in (2, 3):
            self.runtime.act(do="process_failed", kind=0)
            harness.wait_until(lambda: len(self.runtime.calls("CreateWebViewEnvironmentWithOptionsInternal"))
                               == rebuilt + 1, message=f"rebuild {rebuilt}")
        self.runtime.act(do="process_failed", kind=0)
        self.assertEqual(self.app.wait_for_exit(), 101)
        last = self.app.stderr().splitlines()[-1]
        self.assertEqual(last, "shell application failed to run: the WebView2 browser process exited 4 times "
                               "within 60 seconds")
        self.assertIn("fatal: " + last, log_text())
        self.assertFalse([l for l in self.runtime.log() if l.get("detach") == "FreeLibrary"])


class BrowserExit(OnFakeRuntime):
    """A crashed browser's processes hold the engine's folder until they have
    all gone; the runtime says so with BrowserProcessExited, before or after
    ProcessFailed. The new web view waits for that word, or for a deadline
    after which the creation's retries take over."""

    def entries(self) -> list[int]:
        return [i for i, l in enumerate(self.runtime.log())
                if l.get("call") == "CreateWebViewEnvironmentWithOptionsInternal"]

    def test_the_new_web_view_waits_for_the_old_browser_to_release_the_folder(self):
        held = "0x8007139F"  # what the fake answers while the folder is held
        cases = [
            # exit: when BrowserProcessExited comes; release_ms: when the folder is free; refused attempts
            ("after", 1500, False),
            ("before", 0, False),
            ("never", 10_500, True),
        ]
        earlier = len(log_text())
        for order, release_ms, refused in cases:
            with self.subTest(order):
                navigations = len(self.runtime.calls("CoreWebView2.Navigate"))
                start = len(self.runtime.log())
                self.runtime.act(do="process_failed", kind=0, exit=order, release_ms=release_ms)
                harness.wait_until(lambda: len(self.runtime.calls("CoreWebView2.Navigate")) > navigations,
                                   message="the new web view")
                log = self.runtime.log()[start:]
                released = next(i for i, l in enumerate(log) if "folder_released" in l)
                attempts = [i for i, l in enumerate(log) if l.get("call") == ENTRY]
                outcomes = [l["outcome"] for l in log if l.get("complete") == "failure"]
                if refused:
                    self.assertIn(held, outcomes)
                    self.assertLess(attempts[0], released, "built at the deadline, before the folder was free")
                else:
                    self.assertEqual((len(attempts), outcomes), (1, []), "one attempt, once the folder was free")
                    self.assertLess(released, attempts[0])
        text = log_text()[earlier:]
        self.assertEqual(text.count("the web view's browser processes have exited after a failure, and released "
                                    "the engine's folder"), 2)
        self.assertEqual(text.count("no word of the old browser processes' exit within 10000 ms: building the "
                                    "web view anyway"), 1)
        self.assertEqual(text.count("the web view was built again"), 3)
        # Nothing called into a dead web view: it was closed before the lens was hidden.
        self.assertFalse([l for l in self.runtime.log()
                          if "over_released" in l or "unexpected_slot" in l or "dead_call" in l])
        # Each old environment's handler was removed once its word had come or the wait was over.
        self.assertEqual(len(self.runtime.calls("Environment5.remove_BrowserProcessExited")), 3)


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
                self.assertTrue(watcher.tray_shown)
                self.assertIsNone(wine.tray_window(self.x.display), "the tray icon is gone")
                self.assertIn("fatal: " + lines[0], log_text())
                if dll:
                    self.assertEqual([l["detach"] for l in runtime.log() if "detach" in l], ["process exit"],
                                     "the runtime's module is never freed")

    def test_a_runtime_older_than_the_glue_needs_ends_the_start_naming_the_update(self):
        cases = [
            # the version folder's name; what the runtime reports; whether it was ever started
            ("98.0.1108.43", None, False),  # never loaded: seen from its folder
            (webview2.VERSION, "98.0.1108.43", True),  # seen from its own answer
        ]
        for key in (webview2.HKLM_32, webview2.HKCU_32):
            webview2.register(self.session, key, None)
        temp = tempfile.mkdtemp(prefix="old-temp-", dir=os.path.join(wine.PREFIX, "drive_c"))
        self.addCleanup(shutil.rmtree, temp, True)
        self.session.set_temp_directory(temp)
        for folder, reported, started in cases:
            with self.subTest(folder=folder, reported=reported):
                runtime = FakeRuntime(version=folder)
                self.addCleanup(runtime.remove)
                env = runtime.env()
                if reported:
                    env["TESSIVAR_FAKE_WEBVIEW2_VERSION"] = reported
                saved = dict(self.session.env)
                self.session.env.update(env)
                try:
                    done = self.session.run(wine.EXE)
                finally:
                    self.session.env.clear()
                    self.session.env.update(saved)
                self.assertEqual(done.returncode, 101, done.stderr)
                self.assertEqual(done.stderr.splitlines(), [
                    "shell application failed to run: the WebView2 Runtime 98.0.1108.43 is older than "
                    "114.0.1823.32, the oldest this program works with; update it from "
                    "https://developer.microsoft.com/microsoft-edge/webview2/"])
                self.assertEqual(bool(runtime.calls(ENTRY)), started)
                self.assertIn("fatal: " + done.stderr.splitlines()[0], log_text())

    def test_a_start_failure_with_stderr_leading_nowhere_shows_a_message_box(self):
        for key in (webview2.HKLM_32, webview2.HKCU_32):
            webview2.register(self.session, key, None)
        temp = tempfile.mkdtemp(prefix="box-temp-", dir=os.path.join(wine.PREFIX, "drive_c"))
        self.addCleanup(shutil.rmtree, temp, True)
        self.session.set_temp_directory(temp)
        # Started as Explorer starts a GUI program: no standard handles at all.
        launcher = self.session.start(LAUNCH_PROBE, "Z:" + os.path.abspath(wine.EXE).replace("/", "\\"))
        self.addCleanup(launcher.stop)
        box = harness.wait_until(lambda: wine.visible_windows(self.x.display, "--name", "^Tessivar$"),
                                 message="the message box")[0]
        wine.xdotool(self.x.display, "windowfocus", "--sync", str(box))
        wine.xdotool(self.x.display, "key", "Return")
        self.assertEqual(launcher.wait_exit(), 0)
        self.assertEqual(launcher.lines, ["exit 101"])
        self.assertIn("fatal: shell application failed to run: the Microsoft Edge WebView2 Runtime is not installed",
                      log_text())

    def test_the_log_keeps_one_older_generation_and_stays_under_its_cap(self):
        cap = 256 * 1024
        for key in (webview2.HKLM_32, webview2.HKCU_32):
            webview2.register(self.session, key, None)
        temp = tempfile.mkdtemp(prefix="cap-temp-", dir=os.path.join(wine.PREFIX, "drive_c"))
        self.addCleanup(shutil.rmtree, temp, True)
        self.session.set_temp_directory(temp)
        self.session.run(wine.EXE)  # makes the folder
        log = os.path.join(log_folder(), "tessivar.log")
        old = os.path.join(log_folder(), "tessivar.old.log")
        filler = b"x" * 99 + b"\n"
        with open(log, "wb") as out:
            out.write(filler * ((cap - 10) // len(filler)))  # no room left for the start line
        before = os.path.getsize(log)
        self.assertEqual(self.session.run(wine.EXE).returncode, 101)
        self.assertEqual(os.path.getsize(old), before, "the full log became the old one")
        self.assertLessEqual(os.path.getsize(log), cap)
        self.assertIn("start: tessivar 1.3.0", log_text())
        self.assertIn("fatal: shell application failed to run", log_text())


if __name__ == "__main__":
    unittest.main()
