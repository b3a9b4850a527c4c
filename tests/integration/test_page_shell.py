"""The packaged page in the real web view: its origin, policy, files and bridge."""

import os
import subprocess
import unittest

import harness
from harness import shell

POST = "const post = (m) => window.webkit.messageHandlers.tessivar.postMessage(m);\n"
LOAD = """
const load = (url) => new Promise((done) => {
  const image = new Image();
  image.onload = () => done([image.naturalWidth, image.naturalHeight]);
  image.onerror = () => done(null);
  image.src = url;
});
"""

REJECTED_NAMES = ["Get_mouse_location", "GET_SCREENSHOT_PATH", "get_mouse_location ", "", "update_screenshot2"]
REFUSED_SERVICES = [("window", "create"), ("window", "set_title"), ("window", "close"), ("shell", "execute"),
                    ("shell", "kill"), ("app", "hide"), ("notification", "notify"), ("fs", "read_file")]


class PageShellTest(unittest.TestCase):
    def test_page_commands_files_and_policy(self):
        with shell.desktop(1280, 800) as desktop:
            harness.move_pointer(desktop.display, 1024, 768)
            special_dir = os.path.join(desktop.tmp, "Zoë's dír (copy)")
            os.mkdir(special_dir)
            script = POST + LOAD + f"""
const r = {{origin: location.origin}};
r.cursor = await post({{command: "get_mouse_location", args: {{}}}});
r.path = await post({{command: "get_screenshot_path", args: {{}}}});
r.pathWithArgs = await post({{command: "get_screenshot_path", args: {{ignored: [1, 2], x: "y"}}}});
r.updated = await post({{command: "update_screenshot", args: {{}}}});
r.rejected = {{}};
for (const name of {REJECTED_NAMES!r}) r.rejected[name] = await post({{command: name, args: {{}}}});
r.refused = {{}};
for (const [service, op] of {[list(s) for s in REFUSED_SERVICES]!r})
  r.refused[service + "." + op] = await post({{service, op, args: {{title: "changed"}}}});
r.title = await post({{service: "window", op: "title", args: {{}}}});
const inline = document.createElement("script");
inline.textContent = "window.inlineRan = true";
document.head.appendChild(inline);
r.inlineRan = window.inlineRan === true;
r.screenshot = await load("asset://localhost/" + encodeURIComponent(r.path.value));
r.special = await load("asset://localhost/" + encodeURIComponent({os.path.join(special_dir, "shot.png")!r}) + "?42");
r.missing = await load("asset://localhost/" + encodeURIComponent({os.path.join(desktop.tmp, "missing.png")!r}));
r.background = getComputedStyle(document.querySelector(".screen")).backgroundImage;
return r;
"""
            subprocess.run(["convert", "-size", "7x5", "xc:red", os.path.join(special_dir, "shot.png")], check=True)
            with desktop.probe(script) as probe:
                r = probe.result()

        path = os.path.join(desktop.tmp, "screenshot.png")
        self.assertEqual(r["origin"], "tessivar://localhost")
        self.assertEqual(r["cursor"], {"ok": True, "value": "1024;768"})
        self.assertEqual(r["path"], {"ok": True, "value": path})
        self.assertEqual(r["pathWithArgs"], r["path"])
        self.assertEqual(r["updated"], r["path"])
        for name in REJECTED_NAMES:
            self.assertEqual(r["rejected"][name], {"ok": False, "error": f"command {name} not found"})
        for service, op in REFUSED_SERVICES:
            self.assertEqual(r["refused"][f"{service}.{op}"], {"ok": False, "error": f"not permitted: {service}.{op}"})
        self.assertEqual(r["title"], {"ok": True, "value": "Tessivar"})
        self.assertFalse(r["inlineRan"], "the policy must block inline scripts")
        self.assertEqual(r["screenshot"], [1280, 800])
        self.assertEqual(r["special"], [7, 5])
        self.assertIsNone(r["missing"])
        self.assertIn("asset://localhost/", r["background"])

    def test_a_document_of_another_origin_is_refused(self):
        with shell.desktop() as desktop:
            script = POST + 'return await post({command: "get_mouse_location", args: {}});'
            with desktop.probe(script, "--foreign", "http://elsewhere.invalid") as probe:
                self.assertEqual(probe.result(), {"ok": False,
                                                  "error": "not permitted: requests from http://elsewhere.invalid"})

    def test_cursor_left_of_the_primary_monitor_has_negative_x(self):
        # The primary monitor is the right one, so the left one lies at negative x.
        server = harness.XorgDummy([harness.Monitor(1024, 768, 0, 0), harness.Monitor(1280, 1024, 1024, 0)],
                                   primary=1)
        with shell.desktop(server=server) as desktop:
            harness.move_pointer(desktop.display, 100, 200)
            script = POST + """
return {
  cursor: await post({command: "get_mouse_location", args: {}}),
  monitors: await post({service: "window", op: "available_monitors", args: {}}),
};"""
            with desktop.probe(script) as probe:
                r = probe.result()
        self.assertEqual(r["cursor"]["value"], "-924;200")
        positions = sorted((m["position"]["x"], m["size"]["width"]) for m in r["monitors"]["value"])
        self.assertEqual(positions, [(-1024, 1024), (0, 1280)])


if __name__ == "__main__":
    unittest.main()
