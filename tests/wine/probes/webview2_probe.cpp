// Finds the WebView2 runtime and creates the environment and the controller
// inside a lens window, as the shell does, for the Wine tests of runtime
// discovery. Prints one line per step; a failed step prints "error <cause>"
// and ends with 101, the shell's start-up failure status.
#include <windows.h>

#include <cstdio>
#include <string>

#include "app_folder.hpp"
#include "host_config.hpp"
#include "icons.hpp"
#include "lens_window.hpp"
#include "text.hpp"
#include "webview2_runtime.hpp"
#include "webview2_start.hpp"

using namespace tessivar;

namespace {

void print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

template <class T>
T need(Result<T> part) {
    if (!part) {
        print("error " + part.error().description);
        std::exit(101);
    }
    return std::move(*part);
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const HostConfig config;
    auto window = need(win32::LensWindow::create(config.window, window_icon));
    auto runtime = need(win32::WebView2Runtime::find());
    print("runtime " + runtime.description());
    const auto folder = need(win32::app_folder(config.identifier));
    print("user data folder " + win32::utf8_lossy(folder));
    auto parts = need(win32::start_webview2(runtime, folder, window->handle()));
    print("started");
    return 0;
}
