"""The built page in headless Chromium, the engine of the Windows web view,
with the Windows host's answers from the core (page_driver).

Chromium is driven through the DevTools protocol over a pipe. Every request to
the page's two origins is intercepted and answered by the driver, as the
WebView2 glue's WebResourceRequested handler answers it; ``chrome.webview``
stands in for the runtime's message channel exactly as WebView2 delivers it:
``postMessage`` takes an object, ``message`` events carry the parsed JSON as
``data``. The test plays the window: the viewport follows the sizes the page
asks the host for, and the device scale factor is the monitor's.

When the host hides the window, the Windows glue lowers the runtime's memory
usage target (MemoryUsageTargetLevel LOW), which WebView2 documents as
releasing memory the way a low-memory situation does. Headless Chromium has
no such setting; the closest it has is a critical memory-pressure signal,
sent in its place.
"""

import base64
import json
import os
import select
import shutil
import subprocess
import tempfile
import time
from collections.abc import Callable

import harness
from harness import host_facts

PAGE_ORIGIN = host_facts.WEBVIEW2["pageOrigin"]
LOCAL_FILE_ORIGIN = host_facts.WEBVIEW2["localFileOrigin"]
ENTRY = PAGE_ORIGIN + "/index.html"

# What headless testing on this closed machine needs besides the host's own
# switches: without the background-networking ones Chromium's own connections
# are refused and it stalls.
HEADLESS_SWITCHES = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync"]

# The runtime's channel: WebView2 posts the object itself (the host reads it
# as JSON) and fires "message" with the parsed JSON as data. The host's
# answers arrive through __deliver.
CHANNEL_SCRIPT = """
(() => {
  const target = new EventTarget();
  const post = globalThis.__tessivarPost;
  const channel = {
    postMessage(message) { post(JSON.stringify({ source: location.href, json: JSON.stringify(message) })); },
    addEventListener: (type, listener) => target.addEventListener(type, listener),
    removeEventListener: (type, listener) => target.removeEventListener(type, listener),
    __deliver(data) { target.dispatchEvent(new MessageEvent('message', { data })); },
  };
  globalThis.chrome = globalThis.chrome || {};
  Object.defineProperty(globalThis.chrome, 'webview', { value: channel });
  addEventListener('securitypolicyviolation', (event) =>
    globalThis.__tessivarViolation(`${event.violatedDirective} ${event.blockedURI}`));
})();
"""


def host_browser_arguments() -> list[str]:
    """The switches the Windows host gives the runtime."""
    return host_facts.WEBVIEW2["browserArguments"].split()


def chromium_program() -> str | None:
    return shutil.which("chromium") or shutil.which("chromium-browser")


# Starts of the browser before a lost first renderer counts as the page's
# failure; each start has a profile of its own, since a browser that lost its
# renderer may still hold the last one's lock while it goes.
ATTEMPTS = 6
BOOT_DEADLINE = 45.0


class RendererLost(Exception):
    """The page's renderer ended before the page booted."""


class Driver:
    """The core's handlers in page_driver, one JSON line each way."""

    def __init__(self):
        program = os.path.join(harness.build_dir(), "probes", "chromium_page_driver")
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.calls: list[str] = []

    def ask(self, **request) -> dict:
        self.process.stdin.write(json.dumps(request) + "\n")
        self.process.stdin.flush()
        answer = json.loads(self.process.stdout.readline())
        self.calls += answer["calls"]
        return answer

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)
        self.process.stdout.close()


class ChromiumPage:
    """One headless Chromium showing the page, and the driver behind it."""

    def __init__(self, scale: float = 1.0, monitor: tuple[int, int] = (1920, 1080), low_memory_when_hidden=True):
        self.tmp = tempfile.mkdtemp(prefix="tessivar-chromium-")
        self.low_memory_when_hidden = low_memory_when_hidden
        self.scale = scale
        self.monitor = monitor
        self.driver = Driver()
        self.driver.ask(op="monitor", width=monitor[0], height=monitor[1], scale=scale)
        self.problems: list[str] = []      # console errors, exceptions, policy violations
        self.foreign: list[str] = []       # requests outside the two origins
        self.size = host_facts.WINDOW_INITIAL  # the window's client area until the page sizes it
        self._next_id = 0
        self._answers: dict[int, dict] = {}
        self._awaited: set[int] = set()
        self._buffer = b""
        self.browser = None
        try:
            for attempt in range(ATTEMPTS):
                try:
                    self._start(attempt)
                    break
                except RendererLost:
                    if attempt == ATTEMPTS - 1:
                        raise
                    self._stop_browser()
                    self.problems.clear()
        except BaseException:
            self.close()
            raise

    # The browser and its session.

    def _start(self, attempt: int):
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        argv = [chromium_program(), *host_browser_arguments(), *HEADLESS_SWITCHES,
                f"--user-data-dir={os.path.join(self.tmp, f'profile-{attempt}')}", "--remote-debugging-pipe",
                "about:blank"]

        # The pipe transport reads commands on fd 3 and writes answers on fd 4;
        # copies first, in case the pipes themselves got those numbers.
        def wire():
            commands, answers = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(commands, 3)
            os.dup2(answers, 4)

        self.browser = subprocess.Popen(argv, pass_fds=(3, 4), preexec_fn=wire,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.booted = False
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"], flatten=True)["sessionId"]
        # Each answered before the navigation: the page's new renderer only
        # inherits what the blank page's renderer has already taken in.
        for domain in ("Page.enable", "Runtime.enable", "Log.enable"):
            self.call(domain)
        self.call("Fetch.enable", patterns=[{"urlPattern": "*"}])
        self.call("Runtime.addBinding", name="__tessivarPost")
        self.call("Runtime.addBinding", name="__tessivarViolation")
        self.call("Page.addScriptToEvaluateOnNewDocument", source=CHANNEL_SCRIPT)
        self.call("Emulation.setFocusEmulationEnabled", enabled=True)
        self._fit()
        # The host's start-up capture, which the page's first request finds.
        self.picture(*self.monitor, seed=0)
        self.send("Page.navigate", url=ENTRY)
        # The page registers the hotkey, then sizes the window: booted.
        # A page that never boots is the same loss without the event.
        try:
            self.wait_until(lambda: any(c.startswith("size ") for c in self.driver.calls), "the page's first size",
                            timeout=BOOT_DEADLINE)
        except AssertionError as never_booted:
            raise RendererLost() from never_booted
        self.booted = True

    def _stop_browser(self):
        if self.browser is None:
            return
        try:
            self.call("Browser.close", session=False, timeout=10)
        except Exception:
            pass
        try:
            self.browser.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.browser.kill()
            self.browser.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)
        self.browser = None
        self.session = None
        self._answers.clear()
        self._buffer = b""
        shutil.rmtree(os.path.join(self.tmp, "profile"), ignore_errors=True)

    def close(self):
        if self.driver.process.stdin.closed:
            return
        self._stop_browser()
        self.driver.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    # The protocol.

    def _write(self, method: str, params: dict, session: bool) -> int:
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session and getattr(self, "session", None):
            message["sessionId"] = self.session
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self._to_browser, data):]
        return self._next_id

    def send(self, method: str, session: bool = True, **params) -> int:
        """A command whose answer nobody waits for; a failure is a problem."""
        return self._write(method, params, session)

    def call(self, method: str, session: bool = True, timeout: float = harness.DEADLINE, **params) -> dict:
        number = self._write(method, params, session)
        self._awaited.add(number)
        try:
            self.wait_until(lambda: number in self._answers, f"the answer to {method}", timeout)
        finally:
            self._awaited.discard(number)
        answer = self._answers.pop(number)
        if "error" in answer:
            raise RuntimeError(f"{method}: {answer['error']}")
        return answer.get("result", {})

    def pump(self, timeout: float) -> None:
        """Handles whatever the browser says within `timeout` seconds."""
        ready, _, _ = select.select([self._from_browser], [], [], timeout)
        if not ready:
            return
        chunk = os.read(self._from_browser, 1 << 20)
        if not chunk:
            raise RuntimeError("Chromium closed its end of the pipe")
        self._buffer += chunk
        while b"\0" in self._buffer:
            raw, self._buffer = self._buffer.split(b"\0", 1)
            message = json.loads(raw)
            if "id" not in message:
                self._on_event(message["method"], message.get("params", {}))
            elif message["id"] in self._awaited:
                self._answers[message["id"]] = message
            elif "error" in message:
                self.problems.append(f"protocol: {message['error']}")

    def wait_until(self, predicate: Callable[[], object], message: str, timeout: float = harness.DEADLINE):
        deadline = time.monotonic() + timeout
        while not (result := predicate()):
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise AssertionError(f"timed out waiting for {message}")
            self.pump(min(remaining, 0.05))
        return result

    def settle(self, seconds: float) -> None:
        """Lets the page run for a while, answering it."""
        deadline = time.monotonic() + seconds
        while (remaining := deadline - time.monotonic()) > 0:
            self.pump(remaining)

    # The host's side.

    def _on_event(self, method: str, params: dict) -> None:
        if method == "Fetch.requestPaused":
            url = params["request"]["url"]
            if not (url.startswith(PAGE_ORIGIN + "/") or url.startswith(LOCAL_FILE_ORIGIN + "/")):
                self.foreign.append(url)
            answer = self.driver.ask(op="serve", url=url)
            self.send("Fetch.fulfillRequest", requestId=params["requestId"], responseCode=answer["status"],
                      responseHeaders=[{"name": n, "value": v} for n, v in answer["headers"]],
                      body=answer["body"])
        elif method == "Runtime.bindingCalled" and params["name"] == "__tessivarPost":
            message = json.loads(params["payload"])
            answer = self.driver.ask(op="message", source=message["source"], json=message["json"])
            if answer["reply"] is not None:
                self.deliver(answer["reply"])
            self._after(answer)
        elif method == "Runtime.bindingCalled" and params["name"] == "__tessivarViolation":
            self.problems.append("policy violation: " + params["payload"])
        elif method == "Runtime.consoleAPICalled" and params["type"] in ("error", "warning", "assert"):
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
            self.problems.append(f"console {params['type']}: {text}")
        elif method == "Runtime.exceptionThrown":
            self.problems.append("exception: " + json.dumps(params["exceptionDetails"])[:500])
        elif method == "Inspector.targetCrashed":
            # A lost first renderer starts the browser afresh; afterwards a
            # crash is the page's. (Under load, set-up commands still on
            # their way when the navigation swapped renderers lost about one
            # start in three, before they were answered first.)
            if not self.booted:
                raise RendererLost()
            self.problems.append("the renderer crashed")
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            self.problems.append(f"log: {params['entry']['text']} {params['entry'].get('url', '')}")

    def _after(self, answer: dict) -> None:
        """The page events an answer brought, and the window following the
        sizes the page set."""
        for event in answer["events"]:
            self.deliver(event)
        for call in answer["calls"]:
            if call == "hide" and self.low_memory_when_hidden:
                self.send("Memory.simulatePressureNotification", level="critical")
            if call.startswith("size "):
                width, height = (int(n) for n in call.split()[1].split("x"))
                if (width, height) != self.size:
                    self.size = (width, height)
                    self._fit()

    def _fit(self) -> None:
        self.send("Emulation.setDeviceMetricsOverride", width=round(self.size[0] / self.scale),
                  height=round(self.size[1] / self.scale), deviceScaleFactor=self.scale, mobile=False)

    def deliver(self, message_json: str) -> None:
        """A message down the channel, as PostWebMessageAsJson sends it."""
        self.send("Runtime.evaluate", expression=f"chrome.webview.__deliver({message_json})")

    def ask(self, **request) -> dict:
        """A request to the driver outside any page message."""
        answer = self.driver.ask(**request)
        self._after(answer)
        return answer

    def press_hotkey(self) -> None:
        grab = next(c for c in self.driver.calls if c.startswith("grab "))
        self.ask(op="hotkey", id=int(grab.split()[1]))

    def evaluate(self, expression: str):
        result = self.call("Runtime.evaluate", expression=expression, awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(json.dumps(result["exceptionDetails"])[:500])
        return result["result"].get("value")

    def visible(self) -> bool:
        shown = [c for c in self.driver.calls if c in ("show", "hide")]
        return bool(shown) and shown[-1] == "show"

    def screenshot(self, path: str) -> harness.Png:
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as file:
            file.write(base64.b64decode(data))
        return harness.read_png(path)

    def picture(self, width: int, height: int, seed: int) -> tuple[bytes, dict]:
        """A test picture that the next capture answers with, encoded by the
        host's encoder; returns its RGB rows and the driver's answer."""
        _, _, rgb = harness.test_pattern(width, height, seed)
        raw = os.path.join(self.tmp, "picture.rgb")
        with open(raw, "wb") as file:
            file.write(rgb)
        answer = self.ask(op="picture", rgb=raw, width=width, height=height,
                          png=os.path.join(self.tmp, "screenshot.png"))
        if "error" in answer:
            raise RuntimeError(answer["error"])
        return rgb, answer
