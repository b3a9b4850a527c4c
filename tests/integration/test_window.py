"""The lens window under a real window manager and compositor, and the hotkey."""

import os
import unittest

import harness
from harness import shell
from harness.host_facts import LENS
from harness.lens import lens_window, window_info, x

SHOW = """
const post = (m) => window.webkit.messageHandlers.tessivar.postMessage(m);
await post({service: "window", op: "set_position", args: {x: 100.5, y: 60}});
await post({service: "window", op: "show", args: {}});
window.webkit.messageHandlers.probe.postMessage("SHOWN");
return "ok";
"""

COUNT_HOTKEYS = """
const post = (m) => window.webkit.messageHandlers.tessivar.postMessage(m);
let presses = 0;
const deliver = window.__tessivar__.emit;
window.__tessivar__.emit = (event) => {
  if (event.event === "global_shortcut" && event.payload === "Ctrl+Alt+A") presses += 1;
  if (event.event === "global_shortcut" && event.payload === "Ctrl+Alt+B")
    window.webkit.messageHandlers.probe.postMessage("PRESSES " + presses);
  // The lens itself must not react: this test is about the shell.
};
const marker = await post({service: "global_shortcut", op: "register", args: {shortcut: "Ctrl+Alt+B"}});
const again = await post({service: "global_shortcut", op: "register", args: {shortcut: "ctrl+alt+a"}});
const registered = await post({service: "global_shortcut", op: "is_registered", args: {shortcut: "Ctrl+Alt+A"}});
const taken = await post({service: "global_shortcut", op: "register", args: {shortcut: "Ctrl+Alt+K"}});
window.webkit.messageHandlers.probe.postMessage("READY");
return {marker, again, registered, taken};
"""

# Shows the window, then, on each Ctrl+Alt+B, hides and at once shows it again.
HIDE_THEN_SHOW = """
const post = (m) => window.webkit.messageHandlers.tessivar.postMessage(m);
const say = (t) => window.webkit.messageHandlers.probe.postMessage(t);
let go = () => {};
window.__tessivar__.emit = (event) => {
  if (event.event === "global_shortcut" && event.payload === "Ctrl+Alt+B") go();
};
await post({service: "global_shortcut", op: "register", args: {shortcut: "Ctrl+Alt+B"}});
await post({service: "window", op: "show", args: {}});
say("READY");
for (let cycle = 0; cycle < %(cycles)d; cycle++) {
  await new Promise((resolve) => (go = resolve));
  // Both in flight at once: the host handles them back to back.
  await Promise.all([post({service: "window", op: "hide", args: {}}), post({service: "window", op: "show", args: {}})]);
  say("CYCLE " + cycle);
}
return "done";
"""
CYCLES = 30

# Shown at a place; on each Ctrl+Alt+B it then grows and moves while shown,
# as the lens does when the wheel zooms, hides, and shows again.
RESIZED_THEN_SHOWN_AGAIN = """
const post = (m) => window.webkit.messageHandlers.tessivar.postMessage(m);
const say = (t) => window.webkit.messageHandlers.probe.postMessage(t);
const pressed = () => new Promise((resolve) => (window.__tessivar__.emit = (event) => {
  if (event.event === "global_shortcut" && event.payload === "Ctrl+Alt+B") resolve();
}));
await post({service: "global_shortcut", op: "register", args: {shortcut: "Ctrl+Alt+B"}});
await post({service: "window", op: "set_position", args: {x: 100, y: 60}});
await post({service: "window", op: "show", args: {}});
say("SHOWN");
await pressed();
await post({service: "window", op: "set_size", args: {width: 300, height: 150}});
await post({service: "window", op: "set_position", args: {x: 150, y: 90}});
say("MOVED");
await pressed();
await post({service: "window", op: "hide", args: {}});
say("HIDDEN");
await pressed();
await post({service: "window", op: "show", args: {}});
say("SHOWN AGAIN");
return "done";
"""


def xprop(env, window, prop):
    return x(env, "xprop", "-id", window, prop)


class WindowTest(unittest.TestCase):
    def test_hidden_at_start_then_shown_borderless_on_top_transparent_and_focused(self):
        with shell.desktop(800, 600, window_manager=True, compositor=True) as desktop:
            env = desktop.env
            before = os.path.join(desktop.tmp, "before.png")
            harness.grab_screen(desktop.display, before)
            desktop_pixels = harness.read_png(before)
            with desktop.probe(SHOW, "--stay") as probe:
                window = harness.wait_until(lambda: lens_window(env), message="the lens window")
                self.assertIn("IsUnMapped", x(env, "xwininfo", "-id", window))
                probe.wait_line("SHOWN")
                harness.wait_until(lambda: "IsViewable" in x(env, "xwininfo", "-id", window),
                                   message="the window to be mapped")
                # set_position rounds halves away from zero; the window manager
                # must not move it when it maps it. The page sized it to the lens.
                placed = f"geometry {LENS[0]}x{LENS[1]}+101+60"
                harness.wait_until(lambda: placed in x(env, "xwininfo", "-id", window),
                                   message=f"the window placed: {placed}")
                self.assertIn("_NET_WM_STATE_ABOVE", xprop(env, window, "_NET_WM_STATE"))
                harness.wait_until(lambda: x(env, "xdotool", "getwindowfocus").strip() == window,
                                   message="the window to take the focus")
                hints = xprop(env, window, "WM_NORMAL_HINTS")
                self.assertIn(f"minimum size: {LENS[0]} by {LENS[1]}", hints)
                self.assertIn(f"maximum size: {LENS[0]} by {LENS[1]}", hints)
                self.assertIn("_MOTIF_WM_HINTS", x(env, "xprop", "-id", window))  # no decorations asked for
                # Outside the rounded corners the page paints nothing: the
                # desktop shows through, pixel for pixel, while the ring just
                # inside the edge is drawn.
                right, bottom = LENS[0] - 1, LENS[1] - 1
                corners = [(101 + dx, 60 + dy)
                           for dx, dy in ((0, 0), (2, 1), (1, 3), (right, bottom), (right - 2, bottom - 1))]
                ring = (101 + LENS[0] // 2, 60)

                def corners_show_desktop():
                    path = os.path.join(desktop.tmp, "grab.png")
                    harness.grab_screen(desktop.display, path)
                    grab = harness.read_png(path)
                    return (grab.pixel(*ring) != desktop_pixels.pixel(*ring) and
                            all(grab.pixel(*p) == desktop_pixels.pixel(*p) for p in corners))
                harness.wait_until(corners_show_desktop, message="the desktop behind the window's corners")

    def test_a_show_right_after_a_hide_is_not_lost(self):
        # The window manager may still be withdrawing the window when the show
        # comes; it would take the map for the old window and drop it.
        with shell.desktop(800, 600, window_manager=True) as desktop:
            env = desktop.env
            with desktop.probe(HIDE_THEN_SHOW % {"cycles": CYCLES}, "--stay") as probe:
                probe.wait_line("READY")
                window = harness.wait_until(lambda: lens_window(env), message="the lens window")

                def managed_and_viewable():
                    return "IsViewable" in x(env, "xwininfo", "-id", window) and \
                        "Normal" in xprop(env, window, "WM_STATE")
                lost = []
                for cycle in range(CYCLES):
                    harness.wait_until(managed_and_viewable, message="the window shown")
                    x(env, "xdotool", "key", "ctrl+alt+b")
                    probe.wait_line(f"CYCLE {cycle}")
                    try:
                        harness.wait_until(managed_and_viewable, 10, "the window shown again")
                    except TimeoutError:
                        lost.append(cycle)
                        break
                self.assertEqual(lost, [], "shows lost")

    def test_shown_again_where_the_page_put_it_after_it_grew_while_shown(self):
        # A window manager that placed the window itself at a later map would
        # show the lens elsewhere first, and a wheel notch at the cursor would
        # reach the window below it.
        with shell.desktop(800, 600, window_manager=True) as desktop:
            env = desktop.env
            with desktop.probe(RESIZED_THEN_SHOWN_AGAIN, "--stay") as probe:
                window = harness.wait_until(lambda: lens_window(env), message="the lens window")

                def shown_at(place):
                    info = window_info(env, window)
                    return info["Map State"] == "IsViewable" and "Normal" in xprop(env, window, "WM_STATE") and \
                        f"geometry {place}" in x(env, "xwininfo", "-id", window)
                probe.wait_line("SHOWN")
                harness.wait_until(lambda: shown_at(f"{LENS[0]}x{LENS[1]}+100+60"), message="the window shown")
                x(env, "xdotool", "key", "ctrl+alt+b")
                probe.wait_line("MOVED")
                harness.wait_until(lambda: shown_at("300x150+150+90"), message="the window grown and moved")
                x(env, "xdotool", "key", "ctrl+alt+b")
                probe.wait_line("HIDDEN")
                harness.wait_until(lambda: window_info(env, window)["Map State"] == "IsUnMapped",
                                   message="the window hidden")
                with harness.places_sent(desktop.display, int(window)) as places:
                    x(env, "xdotool", "key", "ctrl+alt+b")
                    probe.wait_line("SHOWN AGAIN")
                    harness.wait_until(lambda: shown_at("300x150+150+90"), message="the window shown again")
                    self.assertEqual(set(places()), {(150, 90)}, "places the window manager gave it")

    def test_a_hotkey_reaches_the_page_once_per_press(self):
        with shell.desktop() as desktop:
            env = desktop.env
            x(env, "xset", "r", "on")
            with harness.control_alt_key_held(desktop.display, "k"), desktop.probe(COUNT_HOTKEYS, "--stay") as probe:
                probe.wait_line("READY")
                self.assertEqual(probe.result(), {
                    "marker": {"ok": True, "value": None},
                    "again": {"ok": False, "error": "hotkey already registered: ctrl+alt+a"},
                    "registered": {"ok": True, "value": True},
                    # Held by another client: said on stderr, and the
                    # registration stands for "tessivar --toggle" to press.
                    "taken": {"ok": True, "value": None},
                })
                probe.wait_stderr("the hotkey Ctrl+Alt+K is held by another program")
                x(env, "xdotool", "key", "ctrl+alt+a")
                x(env, "xdotool", "key", "ctrl+alt+b")
                probe.wait_line("PRESSES 1")
                # Held long enough for auto-repeat to fire many times: still one.
                x(env, "xdotool", "keydown", "ctrl+alt+a", "sleep", "1", "keyup", "a", "keyup", "alt", "keyup",
                  "ctrl")
                x(env, "xdotool", "key", "ctrl+alt+b")
                probe.wait_line("PRESSES 2")


if __name__ == "__main__":
    unittest.main()
