"""The local-file origin in the real shell: anything but a regular file within
the size limit is refused at once, and the shell keeps answering (a command,
the screenshot, the tray's Quit)."""

import os
import subprocess
import unittest

from harness import shell, tray

POST = "const post = (m) => window.webkit.messageHandlers.tessivar.postMessage(m);\n"
# An image load ends in "loaded" or "refused"; a handler that blocked the
# shell's thread would leave it unanswered.
LOAD = """
const load = (path) => new Promise((done) => {
  const image = new Image();
  image.onload = () => done("loaded");
  image.onerror = () => done("refused");
  image.src = "asset://localhost/" + encodeURIComponent(path) + "?" + Date.now();
});
"""
SIZE_LIMIT = 512 << 20


class LocalFilesTest(unittest.TestCase):
    def test_pipes_devices_directories_and_huge_files_are_refused_and_the_shell_answers_on(self):
        with shell.desktop() as desktop:
            fifo = os.path.join(desktop.tmp, "pipe.png")
            os.mkfifo(fifo)
            link = os.path.join(desktop.tmp, "link-to-pipe.png")
            os.symlink(fifo, link)
            # A picture padded past the limit (sparse: it takes no disk), and
            # the same picture padded a little, which still loads.
            padded, huge = (os.path.join(desktop.tmp, name) for name in ("padded.png", "huge.png"))
            for path, size in ((padded, 1 << 20), (huge, SIZE_LIMIT + 1)):
                subprocess.run(["convert", "-size", "7x5", "xc:red", path], check=True)
                os.truncate(path, size)
            refused = {"a FIFO": fifo, "a link to a FIFO": link, "a directory": desktop.tmp,
                       "a device that never ends": "/dev/zero", "an empty device": "/dev/null",
                       "a file over the size limit": huge}
            script = POST + LOAD + f"""
const r = {{refused: {{}}}};
for (const [name, path] of Object.entries({refused!r})) r.refused[name] = await load(path);
r.padded = await load({padded!r});
r.cursor = await post({{command: "get_mouse_location", args: {{}}}});
const shot = await post({{command: "get_screenshot_path", args: {{}}}});
r.screenshot = await load(shot.value);
return r;
"""
            with desktop.probe(script, "--stay") as probe:
                r = probe.result()
                self.assertEqual(r["refused"], {name: "refused" for name in refused})
                self.assertEqual(r["padded"], "loaded")
                self.assertTrue(r["cursor"]["ok"])
                self.assertEqual(r["screenshot"], "loaded")
                tray.choose_quit(desktop)
                self.assertEqual(probe.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
