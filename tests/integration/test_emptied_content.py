"""Wherever the page stops painting, the transparent lens window shows the
desktop again: pixel for pixel, not the page's last picture."""

import os
import unittest

import harness
from harness import shell
from harness.host_facts import LENS
from harness.lens import lens_window, x

LEFT, TOP = 100, 60
WIDTH, HEIGHT = LENS

# The page's lens is painted opaque, then, after a key press, emptied in some
# way; a small red mark painted afterwards proves the web view drew since.
SCRIPT = """
const post = (m) => window.webkit.messageHandlers.tessivar.postMessage(m);
const say = (t) => window.webkit.messageHandlers.probe.postMessage(t);
const lens = document.querySelector('.wrapper') ?? await new Promise((resolve) => {
  const observer = new MutationObserver(() => {
    const found = document.querySelector('.wrapper');
    if (found) observer.disconnect(), resolve(found);
  });
  observer.observe(document, {subtree: true, childList: true});
});
await post({service: "window", op: "set_position", args: {x: %(left)d, y: %(top)d}});
lens.style.background = 'blue';
await post({service: "window", op: "show", args: {}});
say("PAINTED");
await new Promise((resolve) => addEventListener('keydown', resolve, {once: true}));
%(empty)s
const mark = document.createElement('div');
mark.style.cssText = 'position: fixed; left: 0; top: 0; width: 8px; height: 8px; background: red';
document.body.append(mark);
say("EMPTIED");
return "ok";
"""

EMPTYINGS = {
    "the class that hides the lens": "lens.classList.add('hide');",
    "the lens element removed": "lens.remove();",
    "the lens made transparent, then the window hidden and shown": """
        lens.style.opacity = '0';
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        await post({service: "window", op: "hide", args: {}});
        await post({service: "window", op: "show", args: {}});
    """,
}

MARK = (LEFT + 2, TOP + 2)


class EmptiedContentTest(unittest.TestCase):
    def test_the_desktop_shows_where_the_page_no_longer_paints(self):
        for name, empty in EMPTYINGS.items():
            with self.subTest(name), shell.desktop(800, 600, window_manager=True, compositor=True,
                                                    wallpaper=3) as desktop:
                env = desktop.env
                path = os.path.join(desktop.tmp, "grab.png")

                def grab():
                    harness.grab_screen(desktop.display, path)
                    return harness.read_png(path)
                wallpaper = grab()
                blue = (0, 0, 255, 255)
                centre = (LEFT + WIDTH // 2, TOP + HEIGHT // 2)
                script = SCRIPT % {"left": LEFT, "top": TOP, "empty": empty}
                with desktop.probe(script, "--stay") as probe:
                    probe.wait_line("PAINTED")
                    harness.wait_until(lambda: grab().pixel(*centre) == blue, message="the opaque lens")
                    harness.wait_until(lambda: lens_window(env, WIDTH, HEIGHT) and
                                       x(env, "xdotool", "getwindowfocus").strip() == lens_window(env, WIDTH, HEIGHT),
                                       message="the lens window to take the focus")
                    x(env, "xdotool", "key", "x")
                    probe.wait_line("EMPTIED")

                    def desktop_again():
                        seen = grab()
                        if seen.pixel(*MARK) != (255, 0, 0, 255):
                            return None
                        return not [(px, py) for py in range(TOP, TOP + HEIGHT) for px in range(LEFT, LEFT + WIDTH)
                                    if not (px < LEFT + 8 and py < TOP + 8)
                                    and seen.pixel(px, py) != wallpaper.pixel(px, py)]
                    harness.wait_until(desktop_again, message=f"the desktop behind the emptied lens ({name})")
                    self.assertEqual(probe.result(), "ok")


if __name__ == "__main__":
    unittest.main()
