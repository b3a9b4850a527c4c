"""One running copy per session under Wine: while another process holds the
program's claim, tessivar.exe says so and ends with 0 before its screenshot;
the claim ends with the process that held it."""

import os
import shutil
import tempfile
import unittest

import harness
import wine

INSTANCE_PROBE = os.path.join(wine.WIN_BUILD, "probes", "instance_probe.exe")


class SingleInstance(wine.OnXvfb):
    def test_a_second_start_ends_with_zero_before_its_screenshot(self):
        temp = tempfile.mkdtemp(prefix="instance-", dir=os.path.join(wine.PREFIX, "drive_c"))
        self.addCleanup(shutil.rmtree, temp, True)
        self.session.set_temp_directory(temp)
        screenshot = os.path.join(temp, "screenshot.png")

        with self.session.start(INSTANCE_PROBE) as holder:
            holder.wait_line("claimed")
            done = self.session.run(wine.EXE)
            self.assertEqual((done.returncode, done.stdout, done.stderr.splitlines()),
                             (0, "", ["Tessivar is already running."]))
            self.assertFalse(os.path.exists(screenshot))
            self.assertEqual(self.session.lines(INSTANCE_PROBE), ["taken"])
            self.assertIsNone(holder.process.poll(), "the first copy runs on")
        # Killed, the holder leaves no claim: the program starts as usual,
        # once the Wine server has seen the holder go.
        done = harness.wait_until(lambda: (run := self.session.run(wine.EXE)).returncode != 0 and run,
                                  message="a start that is not refused")
        self.assertEqual(done.returncode, 101, done.stderr)
        self.assertTrue(os.path.exists(screenshot))


if __name__ == "__main__":
    unittest.main()
