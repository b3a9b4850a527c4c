"""The Debian package as a user gets it: its control fields and files,
Debian's own checkers (lintian, desktop-file-validate, appstreamcli), and the
program taken out of it running on a private desktop."""

import gzip
import os
import pathlib
import re
import stat
import subprocess
import tarfile
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import harness
import packages
from harness import shell, tray

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
DOC = "usr/share/doc/tessivar"


def run(*argv: str, **kwargs) -> subprocess.CompletedProcess:
    return subprocess.run(argv, capture_output=True, text=True, timeout=600, **kwargs)


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = packages.deb()
        if not os.path.exists(cls.deb):
            raise unittest.SkipTest(f"no package at {cls.deb}: run scripts/package")
        cls.version = packages.version()
        cls.tree = tempfile.TemporaryDirectory(prefix="tessivar-deb-")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.tree.name], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.tree.cleanup()

    def path(self, relative: str) -> str:
        return os.path.join(self.tree.name, relative)

    def test_control_fields_name_the_package_and_the_libraries_the_binary_needs(self):
        fields = dict(re.findall(r"^(\S+): (.*)$", run("dpkg-deb", "-f", self.deb).stdout, re.M))
        self.assertEqual(fields["Package"], "tessivar")
        self.assertEqual(fields["Version"], self.version)
        self.assertEqual(fields["Architecture"], "amd64")
        self.assertEqual(fields["Section"], "utils")
        self.assertEqual(fields["Priority"], "optional")
        self.assertEqual(fields["Description"], "screen magnifier in the tray")
        self.assertRegex(fields["Maintainer"], r"^Tessivar developers <\S+@\S+>$")
        depends = {re.match(r"[^ (]+", item.strip()).group(0) for item in fields["Depends"].split(",")}
        for library in ("libc6", "libstdc++6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libayatana-appindicator3-1",
                        "libx11-6", "libxrandr2", "libxext6", "libdeflate0", "libisal2", "libbrotli1",
                        "libwayland-client0", "libgtk-layer-shell0"):
            # Debian 13 renamed the libraries whose ABI holds a time_t.
            self.assertTrue({library, library + "t64"} & depends, f"{library} in {sorted(depends)}")
        self.assertFalse({"xvfb", "wine", "nsis", "libgtest-dev", "openbox"} & depends)

    def test_it_holds_the_program_its_menu_entry_icons_metadata_manual_and_documents(self):
        with self.data_tar() as raw, tarfile.open(fileobj=raw) as data:
            members = {member.name.removeprefix("./"): member for member in data.getmembers() if not member.isdir()}
        icons = {f"usr/share/icons/hicolor/{s}x{s}/apps/{packages.APP_ID}.png" for s in ICON_SIZES}
        self.assertEqual(set(members), {
            "usr/bin/tessivar",
            f"usr/share/applications/{packages.APP_ID}.desktop",
            f"usr/share/metainfo/{packages.APP_ID}.metainfo.xml",
            f"usr/share/icons/hicolor/scalable/apps/{packages.APP_ID}.svg",
            "usr/share/man/man1/tessivar.1.gz",
            f"{DOC}/README.md", f"{DOC}/copyright", f"{DOC}/changelog.gz",
            f"{DOC}/autostart/{packages.APP_ID}.desktop",
        } | icons)
        for name, member in members.items():
            with self.subTest(file=name):
                self.assertTrue(member.isfile())
                self.assertEqual((member.uname, member.gname), ("root", "root"))
                self.assertEqual(stat.S_IMODE(member.mode), 0o755 if name == "usr/bin/tessivar" else 0o644)

    def data_tar(self):
        """The package's data archive, as a file object."""
        contents = run("ar", "t", self.deb).stdout.split()
        (name,) = [entry for entry in contents if entry.startswith("data.tar")]
        data = subprocess.run(["ar", "p", self.deb, name], check=True, capture_output=True).stdout
        out = tempfile.TemporaryFile()
        out.write(data)
        out.seek(0)
        return out

    def test_the_menu_and_autostart_entries_pass_desktop_file_validate(self):
        for entry in (f"usr/share/applications/{packages.APP_ID}.desktop", f"{DOC}/autostart/{packages.APP_ID}.desktop"):
            with self.subTest(entry=entry):
                done = run("desktop-file-validate", self.path(entry))
                self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))
                text = pathlib.Path(self.path(entry)).read_text()
                self.assertIn(f"\nIcon={packages.APP_ID}\n", text)
        # The menu entry names the program by its path: KWin grants its
        # screenshot service by that path alone.
        menu = pathlib.Path(self.path(f"usr/share/applications/{packages.APP_ID}.desktop")).read_text()
        self.assertIn("\nExec=/usr/bin/tessivar\n", menu)
        self.assertIn("\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n", menu)
        autostart = pathlib.Path(self.path(f"{DOC}/autostart/{packages.APP_ID}.desktop")).read_text()
        self.assertIn("\nExec=tessivar\n", autostart)

    def test_the_metadata_passes_appstreamcli_and_names_this_release(self):
        metainfo = self.path(f"usr/share/metainfo/{packages.APP_ID}.metainfo.xml")
        done = run("appstreamcli", "validate", "--no-net", "--pedantic", metainfo)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        root = ElementTree.parse(metainfo).getroot()
        self.assertEqual(root.findtext("id"), packages.APP_ID)
        self.assertEqual(root.findtext("launchable"), f"{packages.APP_ID}.desktop")
        self.assertEqual([r.get("version") for r in root.iter("release")], [self.version])

    def test_icons_have_their_directory_s_size_and_the_scalable_one_is_svg(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                png = harness.read_png(self.path(f"usr/share/icons/hicolor/{size}x{size}/apps/{packages.APP_ID}.png"))
                self.assertEqual((png.width, png.height), (size, size))
        svg = ElementTree.parse(self.path(f"usr/share/icons/hicolor/scalable/apps/{packages.APP_ID}.svg")).getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")

    def test_the_manual_page_the_changelog_and_the_licence(self):
        manual = gzip.decompress(pathlib.Path(self.path("usr/share/man/man1/tessivar.1.gz")).read_bytes()).decode()
        self.assertTrue(manual.startswith(".TH TESSIVAR 1 "))
        self.assertIn(f'"tessivar {self.version}"', manual)
        for option in ("--help", "--version"):
            self.assertIn(option.replace("-", "\\-"), manual)
        changelog = gzip.decompress(pathlib.Path(self.path(f"{DOC}/changelog.gz")).read_bytes()).decode()
        self.assertTrue(changelog.startswith(f"tessivar ({self.version}) "))
        copyright_text = pathlib.Path(self.path(f"{DOC}/copyright")).read_text()
        self.assertIn("License: MIT", copyright_text)
        licence = pathlib.Path(packages.TOP, "LICENSE").read_text()
        self.assertIn("Copyright (c) 2026 Tessivar developers", licence)
        for line in licence.splitlines()[2:]:
            if line:
                self.assertIn(" " + line, copyright_text)

    def test_lintian_reports_no_error(self):
        done = run("lintian", "--fail-on", "error", "--tag-display-limit", "0", self.deb)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertNotRegex(done.stdout, r"(?m)^E: ")

    def test_the_packaged_program_answers_its_options(self):
        binary = self.path("usr/bin/tessivar")
        self.assertIn("stripped", run("file", binary).stdout)
        self.assertNotIn("not stripped", run("file", binary).stdout)
        done = run(binary, "--version", env={"PATH": "/usr/bin:/bin"})
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, f"tessivar {self.version}\n", ""))

    def test_the_packaged_program_writes_its_screenshot_and_shows_its_tray_icon(self):
        with shell.desktop() as desktop, shell.Program([self.path("usr/bin/tessivar")], desktop.env) as program:
            desktop.registered_item()
            png = harness.read_png(os.path.join(desktop.tmp, "screenshot.png"))
            self.assertEqual((png.width, png.height), (1280, 800))
            tray.choose_quit(desktop)
            self.assertEqual(program.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
