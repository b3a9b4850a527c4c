"""The lens's web view stays on the page: no navigation elsewhere, no new
window, no drop; the bridge answers by the document that is shown."""

import os
import socket
import subprocess
import sys
import unittest

import harness
from harness import shell

POST = "const post = (m) => window.webkit.messageHandlers.tessivar.postMessage(m);\n"
# Lets the web process send whatever the page asked for and the host answer
# it: each round trip passes through the host after what came before it.
SETTLE = """
const settle = async () => {
  for (let i = 0; i < 20; i += 1) {
    await new Promise((done) => setTimeout(done, 0));
    await post({command: "get_mouse_location", args: {}});
  }
};
"""

# (case, the statement that tries to leave the page)
NAVIGATIONS = [
    ("a script sets the location", 'location.href = "about:blank";'),
    ("a script replaces the location", 'location.replace("http://elsewhere.invalid/");'),
    ("a link to the local-file origin", 'link(ASSET_HTML).click();'),
    ("a link to a file URL", 'link("file:///etc/hostname").click();'),
    ("a form posts elsewhere", """{
       const form = document.createElement("form");
       form.action = "http://elsewhere.invalid/"; form.method = "post";
       document.body.appendChild(form); form.submit(); }"""),
    ("a frame of the page goes elsewhere", """{
       const frame = document.createElement("iframe");
       document.body.appendChild(frame); frame.contentWindow.location.href = "about:srcdoc"; }"""),
]


def navigation_script(statement, asset_html):
    return POST + SETTLE + f"""
const ASSET_HTML = {asset_html!r};
const link = (href) => {{
  const a = document.createElement("a"); a.href = href; document.body.appendChild(a); return a;
}};
const start = location.href;
{statement}
await settle();
return {{href: location.href, start, app: document.querySelector(".wrapper") !== null,
        answer: await post({{command: "get_mouse_location", args: {{}}}})}};
"""


class ConfinementTest(unittest.TestCase):
    def test_navigation_off_the_page_is_refused(self):
        with shell.desktop() as desktop:
            asset_html = os.path.join(desktop.tmp, "elsewhere.html")
            with open(asset_html, "w") as file:
                file.write("<html><body>elsewhere</body></html>")
            url = "asset://localhost/" + asset_html.replace("/", "%2F")
            for case, statement in NAVIGATIONS:
                with self.subTest(case), desktop.probe(navigation_script(statement, url)) as probe:
                    r = probe.result()
                    self.assertEqual(r["href"], r["start"])
                    self.assertTrue(r["app"], "the page is still the lens")
                    self.assertTrue(r["answer"]["ok"], r["answer"])
            # The same script in a view that nothing confines leaves the page:
            # the script's document goes away before it can answer.
            with desktop.probe(navigation_script(NAVIGATIONS[0][1], url), "--unconfined") as probe:
                self.assertNotEqual(probe.wait_exit(), 0)

    def test_the_bridge_answers_by_the_shown_document_not_the_one_loading(self):
        # A server that takes the connection and never answers keeps the
        # navigation away from the page under way for as long as the test runs.
        with shell.desktop() as desktop, socket.socket() as server:
            server.bind(("127.0.0.1", 0))
            server.listen(8)
            slow = f"http://127.0.0.1:{server.getsockname()[1]}/"
            script = POST + f"""
location.href = {slow!r};
const answers = [];
for (let i = 0; i < 100; i += 1) {{
  answers.push(await post({{command: "get_mouse_location", args: {{}}}}));
  await new Promise((done) => setTimeout(done, 10));
}}
return answers.filter((answer) => !answer.ok);
"""
            with desktop.probe(script, "--unconfined") as probe:
                server.settimeout(harness.DEADLINE)
                connection, _ = server.accept()  # the navigation is under way
                with connection:
                    self.assertEqual(probe.result(), [])

    def test_drops_and_new_windows_are_refused(self):
        with shell.desktop(800, 600, window_manager=True) as desktop:
            env = desktop.env
            script = POST + SETTLE + """
const say = (text) => window.webkit.messageHandlers.probe.postMessage(text);
for (const type of ["dragenter", "dragover", "drop"]) document.addEventListener(type, () => say("EVENT " + type), true);
const a = document.createElement("a");
a.href = "about:blank"; a.target = "_blank"; a.textContent = "new window";
a.style.cssText = "position: fixed; inset: 0; z-index: 9; background: #08f";
a.addEventListener("click", async () => { say("EVENT click"); await settle(); say("AFTER " + location.href); });
document.body.appendChild(a);
await post({service: "window", op: "set_position", args: {x: 400, y: 300}});
await post({service: "window", op: "show", args: {}});
say("SHOWN");
return "ok";
"""
            source = shell.Program([sys.executable, os.path.join(os.path.dirname(shell.__file__), "drag_source.py"),
                                    "50", "50", "file:///etc/hostname"], env)
            with source, desktop.probe(script, "--stay") as probe:
                source.wait_line("READY")
                probe.wait_line("SHOWN")
                harness.wait_until(lambda: visible_windows(env) >= 2, message="the lens and the source shown")
                shown = visible_windows(env)
                target = (400 + 128, 300 + 64)
                # A drag from the source onto the lens, as a hand does it.
                harness.move_pointer(desktop.display, 110, 110)
                subprocess.run(["xdotool", "mousedown", "1"], env=env, check=True)
                for step in range(1, 21):
                    subprocess.run(["xdotool", "mousemove", str(110 + (target[0] - 110) * step // 20),
                                    str(110 + (target[1] - 110) * step // 20)], env=env, check=True)
                subprocess.run(["xdotool", "mousemove", str(target[0] + 2), str(target[1])], env=env, check=True)
                subprocess.run(["xdotool", "mouseup", "1"], env=env, check=True)
                source.wait_line("ENDED")
                self.assertTrue(any(line.startswith("FAILED") for line in source.lines), "the lens took the drop")
                # A click on a link that opens a new window.
                subprocess.run(["xdotool", "mousemove", str(target[0]), str(target[1]), "click", "1"], env=env,
                               check=True)
                self.assertEqual(probe.wait_line("AFTER "), "AFTER tessivar://localhost/index.html")
                self.assertEqual(visible_windows(env), shown, "a new window opened")
                self.assertFalse([line for line in probe.lines if line.startswith("EVENT drag") or
                                  line == "EVENT drop"], probe.lines)


def visible_windows(env):
    """The top-level windows the window manager manages."""
    found = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST"], env=env, capture_output=True, text=True).stdout
    return found.count("0x")


if __name__ == "__main__":
    unittest.main()
