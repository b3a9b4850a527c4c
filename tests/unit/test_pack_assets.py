"""The page packer: what it writes for a page build, and which builds it refuses."""

import base64
import hashlib
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

PACKER = Path(__file__).resolve().parents[2] / "tools" / "pack_assets.py"

DOCUMENT = """<!doctype html>
<html lang="en">
  <head>
    <meta charset="UTF-8" />
    <link rel="icon" type="image/svg+xml" href="/plome.svg" />
    <title>t</title>
    <script type="module" crossorigin src="/assets/index-aaaa1111.js"></script>
    <link rel="stylesheet" href="/assets/index-bbbb2222.css">
  </head>
  <body><div id="app"></div></body>
</html>
"""

PAGE = {
    "index.html": DOCUMENT.encode(),
    "assets/index-aaaa1111.js": b"console.log('lens');\n" * 200,
    "assets/index-bbbb2222.css": b".wrapper{border-radius:16px}\n",
    "plome.svg": b"<svg xmlns='http://www.w3.org/2000/svg'/>\n",
    "gandrel.svg": b"<svg xmlns='http://www.w3.org/2000/svg'><rect/></svg>\n",
}

MEDIA_TYPES = {
    "/index.html": "text/html",
    "/assets/index-aaaa1111.js": "text/javascript",
    "/assets/index-bbbb2222.css": "text/css",
    "/plome.svg": "image/svg+xml",
    "/gandrel.svg": "image/svg+xml",
}


def sha256_source(data: bytes) -> str:
    return "'sha256-" + base64.b64encode(hashlib.sha256(data).digest()).decode() + "'"


class PackAssets(unittest.TestCase):
    def setUp(self):
        self._temp = tempfile.TemporaryDirectory()
        self.addCleanup(self._temp.cleanup)
        self.dist = Path(self._temp.name) / "dist"
        self.out = Path(self._temp.name) / "generated" / "packaged_assets.cpp"
        self.write_page(PAGE)

    def write_page(self, files):
        for name, data in files.items():
            path = self.dist / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)

    def pack(self):
        return subprocess.run([sys.executable, str(PACKER), str(self.dist), str(self.out)],
                              capture_output=True, text=True, check=False)

    def packed_table(self):
        """Path → (media type, decompressed bytes), read back from the generated source."""
        source = self.out.read_text()
        arrays = {name: bytes(int(b, 16) for b in re.findall(r"0x([0-9a-f]{2})", body))
                  for name, body in re.findall(r"unsigned char (\w+)\[\] = \{(.*?)\};", source, re.S)}
        table = {}
        for path, media_type, name in re.findall(r'\{"([^"]+)", "([^"]+)", (\w+)\}', source):
            plain = subprocess.run(["brotli", "-d", "-c"], input=arrays[name],
                                   capture_output=True, check=True).stdout
            table[path] = (media_type, plain)
        return table

    def test_packs_every_file_with_its_media_type(self):
        self.assertEqual(self.pack().returncode, 0)
        expected = {"/" + name: (MEDIA_TYPES["/" + name], data) for name, data in PAGE.items()}
        self.assertEqual(self.packed_table(), expected)

    def test_hashes_the_script_file_and_the_empty_script_text(self):
        self.assertEqual(self.pack().returncode, 0)
        hashes = re.search(r'packaged_script_hashes = "([^"]*)"', self.out.read_text()).group(1)
        self.assertEqual(hashes, sha256_source(PAGE["assets/index-aaaa1111.js"]) + " " + sha256_source(b""))

    def test_writes_the_same_source_every_time(self):
        self.assertEqual(self.pack().returncode, 0)
        first = self.out.read_bytes()
        self.assertEqual(self.pack().returncode, 0)
        self.assertEqual(self.out.read_bytes(), first)

    def test_refuses_a_build_that_disagrees_with_its_document(self):
        cases = [
            ("no document", {"index.html": None}, "no index.html"),
            ("script renamed", {"assets/index-aaaa1111.js": None, "assets/index-cccc3333.js": b"x"}, "scripts"),
            ("extra script", {"assets/extra.js": b"x"}, "scripts"),
            ("style sheet missing", {"assets/index-bbbb2222.css": None}, "style sheets"),
            ("extra style sheet", {"assets/more.css": b"x"}, "style sheets"),
            ("icon missing", {"plome.svg": None}, "/plome.svg"),
            ("unknown kind of file", {"robots.txt": b"x"}, ".txt"),
            ("inline script", {"index.html": DOCUMENT.replace("</title>", "</title><script>1</script>").encode()},
             "inline"),
        ]
        for name, changes, message in cases:
            with self.subTest(name):
                for file, data in changes.items():
                    path = self.dist / file
                    if data is None:
                        path.unlink()
                    else:
                        self.write_page({file: data})
                result = self.pack()
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertFalse(self.out.exists())
                for file in changes:
                    (self.dist / file).unlink(missing_ok=True)
                self.write_page(PAGE)


if __name__ == "__main__":
    unittest.main()
