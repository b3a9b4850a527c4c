"""The executable's resources read back with icoutils, and its imports: what
Windows shows for the file, and what it needs to start."""

import os
import re
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import wine

ICON_GROUP, VERSION, MANIFEST = 14, 16, 24


def resource(exe: str, kind: int, raw: bool = False) -> bytes:
    return subprocess.run(["wrestool", "--extract", f"--type={kind}", *(["--raw"] if raw else []), exe],
                          check=True, capture_output=True).stdout


def version_tree(data: bytes, at: int = 0) -> tuple[str, bytes, list, int]:
    """One VS_VERSIONINFO node: (key, value bytes, child nodes, length)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, at)
    end = data.index(b"\0\0", at + 6)
    while (end - at - 6) % 2:
        end = data.index(b"\0\0", end + 1)
    key = data[at + 6:end].decode("utf-16-le")
    cursor = (end + 2 + 3) & ~3
    size = value_length * 2 if value_type == 1 else value_length
    value = data[cursor:cursor + size]
    cursor = (cursor + size + 3) & ~3
    children = []
    while cursor < at + length:
        child = version_tree(data, cursor)
        children.append(child)
        cursor = (cursor + child[3] + 3) & ~3
    return key, value, children, length


def strings(node) -> dict[str, str]:
    """Every text value below ``node``, by key."""
    children = node[2]
    found = {}
    for child in children:
        if not child[2] and child[1]:
            found[child[0]] = child[1].decode("utf-16-le").rstrip("\0")
        found.update(strings(child))
    return found


class Resources(unittest.TestCase):
    # The built executable; the package tests read the packaged ones the same way.
    EXE = wine.EXE

    def test_the_icon_group_has_four_32_bit_sizes_in_order(self):
        with tempfile.NamedTemporaryFile(suffix=".ico") as ico:
            ico.write(resource(self.EXE, ICON_GROUP))
            ico.flush()
            listing = subprocess.run(["icotool", "--list", ico.name], check=True, capture_output=True,
                                     text=True).stdout
        images = re.findall(r"--width=(\d+) --height=(\d+) --bit-depth=(\d+)", listing)
        self.assertEqual(images, [(str(s), str(s), "32") for s in (16, 32, 128, 256)])

    def test_version_information_is_1_3_0_with_the_product_strings(self):
        data = resource(self.EXE, VERSION, raw=True)
        root = version_tree(data)
        self.assertEqual(root[0], "VS_VERSION_INFO")
        signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", root[1])
        self.assertEqual(signature, 0xFEEF04BD)
        self.assertEqual((file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF), (1, 3, 0, 0))
        self.assertEqual((product_ms, product_ls), (file_ms, file_ls))
        table = strings(root)
        self.assertEqual(table["ProductName"], "tessivar")
        self.assertEqual(table["FileDescription"], "tessivar")
        self.assertEqual(table["ProductVersion"], "1.3.0")
        self.assertEqual(table["FileVersion"], "1.3.0")

    def test_the_manifest_depends_on_common_controls_6_only_and_sets_no_dpi_awareness(self):
        root = ElementTree.fromstring(resource(self.EXE, MANIFEST, raw=True))
        identities = [element.attrib for element in root.iter()
                      if element.tag.endswith("assemblyIdentity")]
        self.assertEqual(len(identities), 1)
        self.assertEqual(identities[0]["name"], "Microsoft.Windows.Common-Controls")
        self.assertEqual(identities[0]["version"], "6.0.0.0")
        tags = {element.tag.split("}")[-1] for element in root.iter()}
        self.assertEqual(tags, {"assembly", "dependency", "dependentAssembly", "assemblyIdentity"})

    def test_it_needs_no_dll_beyond_the_system_ones(self):
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "--private-headers", self.EXE], check=True,
                              capture_output=True, text=True).stdout
        dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)}
        system = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "advapi32.dll", "msvcrt.dll",
                  "ole32.dll", "shlwapi.dll", "dwmapi.dll"}
        self.assertTrue(dlls and dlls <= system, f"imports {sorted(dlls - system)}")
        self.assertRegex(dump, r"Subsystem\s+00000002", "a GUI program: no console window")


if __name__ == "__main__":
    unittest.main()
