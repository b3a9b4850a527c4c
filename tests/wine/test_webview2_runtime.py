"""Finding and starting the WebView2 runtime without Microsoft's loader, under
Wine with the stand-in runtime: where it is looked for, how it is called, and
each way start-up fails (status 101 with the cause in words)."""

import os
import shutil
import unittest

import wine
import webview2
from webview2 import FakeRuntime

PROBE = os.path.join(wine.WIN_BUILD, "probes", "webview2_probe.exe")
ENTRY = "CreateWebViewEnvironmentWithOptionsInternal"


class Runtime(wine.OnXvfb):

    def setUp(self):
        self.unregister()
        self.addCleanup(self.unregister)

    def unregister(self):
        for key in (webview2.HKLM_32, webview2.HKCU_32):
            webview2.register(self.session, key, None)

    def fake(self, dll: str = webview2.FAKE) -> FakeRuntime:
        runtime = FakeRuntime(dll)
        self.addCleanup(runtime.remove)
        return runtime

    def probe(self, extra: dict[str, str], exe: str = PROBE):
        saved = dict(self.session.env)
        self.session.env.update(extra)
        try:
            done = self.session.run(exe)
        finally:
            self.session.env.clear()
            self.session.env.update(saved)
        return done.returncode, done.stdout.splitlines()

    def test_found_by_variable_or_registry_it_is_created_asynchronously_in_the_lens_window(self):
        cases = [
            ("variable", None, 1),
            ("machine registry", webview2.HKLM_32, 0),
            ("user registry", webview2.HKCU_32, 0),
        ]
        for name, key, kind in cases:
            with self.subTest(name):
                self.unregister()
                runtime = self.fake()
                if key:
                    webview2.register(self.session, key, runtime.windows_folder)
                status, lines = self.probe(runtime.env(by_variable=key is None))
                self.assertEqual(status, 0, lines)
                self.assertEqual(lines[-1], "started")
                self.assertIn(runtime.windows_folder + "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll", lines[0])
                entry, = runtime.calls(ENTRY)
                self.assertEqual((entry["check_running_instance"], entry["runtime_kind"], entry["apartment"],
                                  entry["query"]), (True, kind, "sta", "0x00000000"))
                self.assertRegex(entry["user_data_folder"],
                                 r"^C:\\users\\[^\\]+\\(AppData\\Local|Local Settings\\Application Data)"
                                 r"\\org\.tessivar\.lens$")
                created, = runtime.calls("Environment.CreateCoreWebView2Controller")
                self.assertEqual((created["parent_class"], created["parent_is_window"], created["query"]),
                                 ("TessivarLens", True, "0x00000000"))
                log = runtime.log()
                order = [line.get("call") or line.get("complete") for line in log
                         if line.get("call") or line.get("complete")]
                # The environment handed over is asked for its interface, as Microsoft's loader does.
                self.assertEqual(order[:6], [ENTRY, "Environment", "Environment.QueryInterface",
                                             "Environment.CreateCoreWebView2Controller", "Controller",
                                             "Controller.get_CoreWebView2"])
                self.assertFalse([line for line in log if "unexpected_slot" in line or "over_released" in line])

    def test_each_failure_ends_with_101_and_names_its_cause(self):
        hresult = "0x80070005"
        cases = [
            ("no runtime", None, {}, "the Microsoft Edge WebView2 Runtime is not installed"),
            ("variable naming a folder without the DLL", None,
             {"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": "C:\\nowhere\\1.2.3"},
             "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER names C:\\nowhere\\1.2.3, which holds no "
             "EBWebView\\x64\\EmbeddedBrowserWebView.dll"),
            ("registered folder without the DLL", "C:\\gone\\9.9", {},
             "the WebView2 Runtime registered at C:\\gone\\9.9 has no EBWebView\\x64\\EmbeddedBrowserWebView.dll"),
            ("a DLL without the entry point", "without entry", {}, "does not export " + ENTRY),
            ("entry point refusing", "fake", {"TESSIVAR_FAKE_WEBVIEW2_FAIL": "entry:" + hresult},
             "creating the WebView2 environment failed: "),
            ("environment failing", "fake", {"TESSIVAR_FAKE_WEBVIEW2_FAIL": "environment:" + hresult},
             "creating the WebView2 environment failed: "),
            ("controller failing", "fake", {"TESSIVAR_FAKE_WEBVIEW2_FAIL": "controller:" + hresult},
             "creating the WebView2 controller failed: "),
        ]
        for name, registered, extra, cause in cases:
            with self.subTest(name):
                self.unregister()
                env = dict(extra)
                if registered in ("fake", "without entry"):
                    runtime = self.fake(webview2.FAKE if registered == "fake" else webview2.FAKE_WITHOUT_ENTRY)
                    env = {**runtime.env(), **extra}
                elif registered:
                    webview2.register(self.session, webview2.HKLM_32, registered)
                status, lines = self.probe(env)
                self.assertEqual(status, 101, lines)
                self.assertTrue(lines[-1].startswith("error "), lines)
                self.assertIn(cause, lines[-1])
                if "failing" in name or "refusing" in name:
                    self.assertIn("(HRESULT " + hresult + ")", lines[-1])

    def test_a_creation_refused_once_while_the_folder_is_held_is_tried_again(self):
        invalid_state = "0x8007139F"  # HRESULT_FROM_WIN32(ERROR_INVALID_STATE)
        for stage, attempts in (("environment", (2, 1)), ("controller", (1, 2))):
            with self.subTest(stage):
                runtime = self.fake()
                status, lines = self.probe(runtime.env(fail=f"{stage}-once:{invalid_state}"))
                self.assertEqual((status, lines[-1]), (0, "started"), lines)
                self.assertEqual((len(runtime.calls(ENTRY)),
                                  len(runtime.calls("Environment.CreateCoreWebView2Controller"))), attempts)
                outcomes = [line["outcome"] for line in runtime.log() if "complete" in line]
                self.assertEqual(outcomes[0 if stage == "environment" else 1], invalid_state)

    def test_the_runtime_module_stays_loaded_whatever_fails(self):
        for fail in ("entry:0x80070005", "environment:0x80070005", "controller:0x80070005", None):
            with self.subTest(fail):
                runtime = self.fake()
                self.probe(runtime.env(fail=fail))
                self.assertEqual([line["detach"] for line in runtime.log() if "detach" in line], ["process exit"])

    def test_the_users_browser_arguments_are_appended_once_on_every_route(self):
        ours = "--force-color-profile=srgb --disable-features=CalculateNativeWinOcclusion"
        user = "--lang=fr --disable-gpu"
        folder = os.path.join(wine.PREFIX, "drive_c", "beside-loader")
        os.makedirs(folder, exist_ok=True)
        self.addCleanup(shutil.rmtree, folder, True)
        beside_loader = shutil.copy(PROBE, folder)
        shutil.copyfile(webview2.FAKE_LOADER, os.path.join(folder, "WebView2Loader.dll"))
        cases = [
            # route, program, what the options say, the entry the program calls
            ("the runtime's entry point", PROBE, ours + " " + user, ENTRY),
            # Microsoft's loader appends the variable itself.
            ("WebView2Loader.dll", beside_loader, ours, "CreateCoreWebView2EnvironmentWithOptions"),
        ]
        for route, exe, given, entry in cases:
            with self.subTest(route):
                runtime = self.fake()
                status, lines = self.probe({**runtime.env(), "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS": user}, exe=exe)
                self.assertEqual(status, 0, lines)
                self.assertEqual(len(runtime.calls(entry)), 1)
                options, = [line["options_read"] for line in runtime.log() if "options_read" in line]
                self.assertEqual((options["AdditionalBrowserArguments"], options["browser_arguments"]),
                                 (given, ours + " " + user))

    def test_a_loader_beside_the_program_is_preferred_and_must_have_its_export(self):
        folder = os.path.join(wine.PREFIX, "drive_c", "loader-beside")
        os.makedirs(folder, exist_ok=True)
        self.addCleanup(shutil.rmtree, folder, True)
        exe = shutil.copy(PROBE, folder)
        # Any DLL without CreateCoreWebView2EnvironmentWithOptions stands in for a broken loader.
        shutil.copyfile(webview2.FAKE, os.path.join(folder, "WebView2Loader.dll"))
        runtime = self.fake()
        status, lines = self.probe(runtime.env(), exe=exe)
        self.assertEqual(status, 101, lines)
        self.assertIn("WebView2Loader.dll does not export CreateCoreWebView2EnvironmentWithOptions", lines[-1])
        # Only the stand-in loaded as the loader says goodbye as the process ends.
        self.assertEqual(runtime.log(), [{"detach": "process exit"}], "the runtime itself was not tried")


if __name__ == "__main__":
    unittest.main()
