#!/usr/bin/env python3
"""Packs the page build into the executable's asset table.

Usage: pack_assets.py DIST_DIR OUT_CPP

Every file of DIST_DIR becomes one entry, stored as a Brotli stream, keyed by
its path under the page's own origin. The document must name exactly the
script and style sheets present, so the document and the table agree. The
policy's script-src hash sources come from the same bytes: the page script,
and the (empty) text of the document's script element.
"""

import base64
import hashlib
import html.parser
import os
import shutil
import subprocess
import sys
from pathlib import Path, PurePosixPath

MEDIA_TYPES = {
    ".html": "text/html",
    ".js": "text/javascript",
    ".css": "text/css",
    ".svg": "image/svg+xml",
}
DOCUMENT = "/index.html"


class PackError(Exception):
    pass


class DocumentReferences(html.parser.HTMLParser):
    """Collects what the document loads from the page's own origin."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.scripts = []  # src of each external script
        self.script_texts = []  # inline text of each script element
        self.stylesheets = []
        self.other_links = []  # every other href/src
        self._in_script = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        rel = (attrs.get("rel") or "").lower().split()
        if tag == "script":
            self._in_script = True
            self.script_texts.append("")
            if attrs.get("src") is not None:
                self.scripts.append(attrs["src"])
        elif tag == "link" and "stylesheet" in rel:
            self.stylesheets.append(attrs.get("href") or "")
        else:
            for name in ("href", "src"):
                if attrs.get(name):
                    self.other_links.append(attrs[name])

    def handle_endtag(self, tag):
        if tag == "script":
            self._in_script = False

    def handle_data(self, data):
        if self._in_script:
            self.script_texts[-1] += data


def hash_source(data: bytes) -> str:
    return "'sha256-" + base64.b64encode(hashlib.sha256(data).digest()).decode("ascii") + "'"


def brotli_compress(data: bytes, brotli: str) -> bytes:
    # Quality 11 and a fixed window give the same stream for the same bytes.
    result = subprocess.run([brotli, "-c", "-q", "11", "-w", "22"], input=data,
                            capture_output=True, check=False)
    if result.returncode != 0:
        raise PackError("brotli failed: " + result.stderr.decode(errors="replace").strip())
    return result.stdout


def collect_files(dist: Path) -> dict:
    """Served path ("/assets/x.js") → file bytes, for every file under dist."""
    if not dist.is_dir():
        raise PackError(f"{dist} is not a directory")
    files = {}
    for file in sorted(p for p in dist.rglob("*") if p.is_file()):
        served = "/" + PurePosixPath(file.relative_to(dist).as_posix()).as_posix()
        if file.suffix not in MEDIA_TYPES:
            raise PackError(f"{served}: no media type for '{file.suffix}' files")
        files[served] = file.read_bytes()
    if DOCUMENT not in files:
        raise PackError(f"{dist} has no index.html")
    return files


def own_origin_path(reference: str) -> str:
    return reference.split("#", 1)[0].split("?", 1)[0]


def check_references(files: dict) -> DocumentReferences:
    document = DocumentReferences()
    document.feed(files[DOCUMENT].decode("utf-8"))
    document.close()

    def expect_same(kind, suffix, named):
        present = sorted(p for p in files if p.endswith(suffix))
        named = sorted(own_origin_path(r) for r in named)
        if named != present:
            raise PackError(f"the document names {kind} {named} but the build holds {present}")

    expect_same("scripts", ".js", document.scripts)
    expect_same("style sheets", ".css", document.stylesheets)
    if len(document.scripts) != 1:
        raise PackError(f"expected exactly one page script, found {len(document.scripts)}")
    if any(text.strip() for text in document.script_texts):
        raise PackError("the document has inline script text, which the policy refuses")
    for reference in document.other_links:
        if reference.startswith("/") and not reference.startswith("//") \
                and own_origin_path(reference) not in files:
            raise PackError(f"the document names {reference}, which the build lacks")
    return document


def c_identifier(index: int, path: str) -> str:
    stem = "".join(c if c.isalnum() else "_" for c in path.strip("/"))
    return f"asset_{index}_{stem}"


def byte_array(name: str, data: bytes) -> str:
    rows = []
    for start in range(0, len(data), 16):
        rows.append("    " + ", ".join(f"0x{b:02x}" for b in data[start:start + 16]) + ",")
    return f"constexpr unsigned char {name}[] = {{\n" + "\n".join(rows) + "\n};\n"


def cpp_string(text: str) -> str:
    # Paths and hashes are ASCII; anything else is escaped byte by byte.
    out = []
    for b in text.encode("utf-8"):
        ch = chr(b)
        if ch in '"\\' or not 0x20 <= b < 0x7F:
            out.append(f"\\x{b:02x}\"\"")
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def render(files: dict, compressed: dict, hashes: str) -> str:
    # The document first, then the rest in path order.
    order = [DOCUMENT] + sorted(p for p in files if p != DOCUMENT)
    names = {path: c_identifier(i, path) for i, path in enumerate(order)}
    parts = [
        "// Generated by tools/pack_assets.py from the page build. Do not edit.\n",
        '#include "asset_server.hpp"\n\n',
        "namespace tessivar {\nnamespace {\n\n",
    ]
    for path in order:
        parts.append(f"// {path}: {len(files[path])} bytes, {len(compressed[path])} stored\n")
        parts.append(byte_array(names[path], compressed[path]) + "\n")
    parts.append("constexpr PackagedAsset table[] = {\n")
    for path in order:
        media_type = MEDIA_TYPES[PurePosixPath(path).suffix]
        parts.append(f"    {{{cpp_string(path)}, {cpp_string(media_type)}, {names[path]}}},\n")
    parts.append("};\n\n}  // namespace\n\n")
    parts.append("constinit const std::span<const PackagedAsset> packaged_assets{table};\n")
    parts.append(f"constinit const std::string_view packaged_script_hashes = {cpp_string(hashes)};\n\n")
    parts.append("}  // namespace tessivar\n")
    return "".join(parts)


def pack(dist: Path, out: Path) -> None:
    brotli = shutil.which("brotli")
    if brotli is None:
        raise PackError("the brotli command is not installed")
    files = collect_files(dist)
    document = check_references(files)
    script = own_origin_path(document.scripts[0])
    hashes = " ".join([hash_source(files[script]),
                       hash_source(document.script_texts[0].encode("utf-8"))])
    compressed = {path: brotli_compress(data, brotli) for path, data in files.items()}
    text = render(files, compressed, hashes)

    out.parent.mkdir(parents=True, exist_ok=True)
    # Written whole or not at all, so a failed run leaves no half table behind.
    temporary = out.with_name(out.name + ".tmp")
    temporary.write_text(text, encoding="ascii")
    os.replace(temporary, out)


def main(argv) -> int:
    if len(argv) != 3:
        print("usage: pack_assets.py DIST_DIR OUT_CPP", file=sys.stderr)
        return 2
    try:
        pack(Path(argv[1]), Path(argv[2]))
    except (PackError, OSError, UnicodeDecodeError) as error:
        print(f"pack_assets.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
