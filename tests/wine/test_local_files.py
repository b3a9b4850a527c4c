"""The local-file origin's read through the Win32 layer, under Wine: one
handle, checked after opening, so only a regular file within the size limit
is read."""

import os
import shutil
import tempfile
import unittest

import wine

SIZE_LIMIT = 512 << 20


class LocalFileReadTest(wine.OnXvfb):
    def test_only_a_regular_file_within_the_limit_is_read(self):
        drive_c = os.path.join(wine.PREFIX, "drive_c")
        unix = tempfile.mkdtemp(prefix="local-files-", dir=drive_c)
        self.addCleanup(shutil.rmtree, unix)
        windows = "C:/" + os.path.basename(unix)
        with open(os.path.join(unix, "shot.png"), "wb") as file:
            file.write(b"\x89PNG\r\n\x1a\n" + bytes(1000))
        with open(os.path.join(unix, "huge.png"), "wb") as file:
            file.truncate(SIZE_LIMIT + 1)  # sparse: no disk, but over the limit
        os.mkdir(os.path.join(unix, "folder"))
        cases = [(f"{windows}/shot.png", "read 1008"),
                 (f"{windows}/folder", "refused"),
                 (f"{windows}/huge.png", f"refused {windows}/huge.png is over the size limit"),
                 (f"{windows}/missing.png", f"refused can't open {windows}/missing.png"),
                 ("NUL", "refused NUL is not a regular file")]
        for path, expected in cases:
            with self.subTest(path=path):
                (line,) = self.session.lines(wine.DISPLAY_PROBE, "read", path)
                self.assertTrue(line.startswith(expected), line)


if __name__ == "__main__":
    unittest.main()
