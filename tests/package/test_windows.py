"""The Windows packages under Wine: the zip's executable read back like the
built one and run; the installer run silently into a private prefix, then
its uninstaller."""

import os
import shutil
import tempfile
import unittest
import zipfile

import harness
import packages
import test_resources
import test_startup
import wine

RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessivar"


def unpacked_zip() -> str:
    """The zip's files in a fresh folder below the tests' prefix, so Wine can
    run them; the folder is removed when the tests end."""
    folder = tempfile.mkdtemp(prefix="tessivar-zip-", dir=os.path.join(wine.PREFIX, "drive_c"))
    with zipfile.ZipFile(packages.windows_zip()) as archive:
        archive.extractall(folder)
    return folder


def setUpModule():
    for package in (packages.windows_zip(), packages.windows_setup()):
        if not os.path.exists(package):
            raise unittest.SkipTest(f"no package at {package}: run scripts/package")
    wine.ensure_prefix()
    global ZIP_FOLDER
    ZIP_FOLDER = unpacked_zip()
    ZippedResources.EXE = os.path.join(ZIP_FOLDER, "tessivar.exe")


def tearDownModule():
    shutil.rmtree(ZIP_FOLDER, ignore_errors=True)


class ZippedResources(test_resources.Resources):
    """Every check of the built executable's resources and imports, on the zip's."""


class Zip(wine.OnXvfb):
    def test_it_holds_the_program_the_readme_and_the_licence(self):
        with zipfile.ZipFile(packages.windows_zip()) as archive:
            self.assertEqual(sorted(archive.namelist()), ["LICENSE.txt", "README.md", "tessivar.exe"])
            for name, source in (("README.md", "README.md"), ("LICENSE.txt", "LICENSE")):
                with open(os.path.join(packages.TOP, source), "rb") as original:
                    self.assertEqual(archive.read(name), original.read(), name)

    def test_its_program_runs_under_wine(self):
        exe = os.path.join(ZIP_FOLDER, "tessivar.exe")
        self.assertEqual(self.session.lines(exe, "--version"), [f"tessivar {packages.version()}"])
        temp = tempfile.mkdtemp(prefix="zip-start-", dir=os.path.join(wine.PREFIX, "drive_c"))
        self.addCleanup(shutil.rmtree, temp, True)
        self.session.set_temp_directory(temp)
        done = self.session.run(exe)
        self.assertEqual((done.returncode, done.stderr.splitlines()), (101, [test_startup.WEB_VIEW_MISSING]))
        png = harness.read_png(os.path.join(temp, "screenshot.png"))
        self.assertEqual((png.width, png.height), (self.WIDTH, self.HEIGHT))


class Installer(unittest.TestCase):
    """One private prefix for these tests alone: an install must not leave
    anything in the prefix the other Wine tests share."""

    @classmethod
    def setUpClass(cls):
        # Class clean-ups run when the set-up fails half way too.
        prefix_dir = cls.enterClassContext(tempfile.TemporaryDirectory(prefix="tessivar-setup-prefix-"))
        cls.x = cls.enterClassContext(harness.Xvfb(1024, 768))
        cls.session = cls.enterClassContext(wine.session(cls.x.display, os.path.join(prefix_dir, "prefix")))
        users = os.path.join(cls.session.prefix, "drive_c", "users")
        (user,) = [name for name in os.listdir(users) if name != "Public"]
        cls.user_dir = os.path.join(users, user)

    def registry_value(self, key: str, name: str) -> str | None:
        done = self.session.run("reg", "query", key, "/v", name)
        if done.returncode != 0:
            return None
        for line in done.stdout.splitlines():
            parts = line.split(None, 2)
            if parts and parts[0] == name:
                return parts[2] if len(parts) == 3 else ""
        return None

    def install_dir(self) -> str:
        return os.path.join(self.user_dir, "AppData", "Local", "Programs", "Tessivar")

    def shortcut(self) -> str:
        return os.path.join(self.user_dir, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs",
                            "Tessivar.lnk")

    def install_and_remove(self, *options: str) -> str | None:
        """Installs silently with ``options``, checks what the install made,
        uninstalls silently and checks it is gone; returns the sign-in
        entry the install made, if any."""
        done = self.session.run(packages.windows_setup(), "/S", *options, timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr)
        installed = os.path.join(self.install_dir(), "tessivar.exe")
        with open(installed, "rb") as exe, open(os.path.join(ZIP_FOLDER, "tessivar.exe"), "rb") as zipped:
            self.assertEqual(exe.read(), zipped.read(), "the installer holds the zip's program")
        self.assertEqual(sorted(os.listdir(self.install_dir())),
                         ["LICENSE.txt", "README.md", "tessivar.exe", "uninstall.exe"])
        self.assertTrue(os.path.isfile(self.shortcut()), "the Start-menu entry")
        self.assertIn(b"tessivar.exe", open(self.shortcut(), "rb").read().replace(b"\0", b""))
        uninstaller = self.registry_value(UNINSTALL_KEY, "UninstallString")
        self.assertEqual(uninstaller, '"C:\\users\\%s\\AppData\\Local\\Programs\\Tessivar\\uninstall.exe"'
                         % os.path.basename(self.user_dir))
        self.assertEqual(self.registry_value(UNINSTALL_KEY, "DisplayVersion"), packages.version())
        autostart = self.registry_value(RUN_KEY, "Tessivar")
        self.assertEqual(self.session.lines(installed, "--version"), [f"tessivar {packages.version()}"])

        # The uninstaller copies itself to the temporary directory and goes
        # on from there, so its own exit says nothing: wait for the effects.
        done = self.session.run(os.path.join(self.install_dir(), "uninstall.exe"), "/S")
        self.assertEqual(done.returncode, 0, done.stderr)
        harness.wait_until(lambda: not os.path.exists(self.install_dir()), message="the program folder to go")
        self.assertFalse(os.path.exists(self.shortcut()))
        self.assertIsNone(self.registry_value(UNINSTALL_KEY, "UninstallString"))
        self.assertIsNone(self.registry_value(RUN_KEY, "Tessivar"))
        return autostart

    def test_a_plain_install_adds_a_start_menu_entry_and_no_sign_in_start(self):
        self.assertIsNone(self.install_and_remove())

    def test_start_at_sign_in_is_a_choice_the_uninstaller_takes_back(self):
        autostart = self.install_and_remove("/AUTOSTART")
        self.assertEqual(autostart, '"C:\\users\\%s\\AppData\\Local\\Programs\\Tessivar\\tessivar.exe"'
                         % os.path.basename(self.user_dir))


if __name__ == "__main__":
    unittest.main()
