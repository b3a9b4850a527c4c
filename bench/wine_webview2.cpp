// The WebView2 glue's own cost under Wine, on the stand-in runtime: a request
// to the page's origin answered through the glue (URI out of the request,
// the core handler, the memory stream, the response object) and a message
// round trip (envelope, bridge, reply posted), each beside the same core call
// made directly. Prints median and 99th percentile in microseconds.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app_folder.hpp"
#include "asset_server.hpp"
#include "bridge.hpp"
#include "event_loop.hpp"
#include "host_config.hpp"
#include "icons.hpp"
#include "lens_window.hpp"
#include "webview2_page.hpp"
#include "webview2_runtime.hpp"
#include "webview2_start.hpp"
#include "win32_hotkeys.hpp"
#include "win32_shell.hpp"

using namespace tessivar;

namespace {

using FakeTime = int (*)(const char* kind, const char* text, const char* source, int runs, double* microseconds);

template <class T>
T need(Result<T> part) {
    if (!part) {
        std::fprintf(stderr, "%s\n", part.error().description.c_str());
        std::exit(1);
    }
    return std::move(*part);
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())))];
}

std::vector<double> timed(int runs, const std::function<void()>& call) {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        call();
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return samples;
}

void row(const char* name, const std::vector<double>& glue, const std::vector<double>& direct) {
    std::printf("%-34s %10.1f %10.1f %10.1f %10.1f %8.2f\n", name, percentile(glue, 0.5), percentile(glue, 0.99),
                percentile(direct, 0.5), percentile(direct, 0.99), percentile(glue, 0.5) / percentile(direct, 0.5));
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 2000;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const HostConfig config;
    auto loop = need(win32::EventLoop::create());
    auto window = need(win32::LensWindow::create(config.window, window_icon));
    win32::Win32Hotkeys hotkeys(*loop);
    win32::Win32Shell shell(*window, hotkeys);
    Bridge bridge(shell, config);
    auto runtime = need(win32::WebView2Runtime::find());
    auto parts = need(win32::start_webview2(runtime, need(win32::app_folder(config.identifier)), window->handle()));
    const std::string page_origin(tessivar::page_origin);
    auto page = need(win32::WebView2Page::attach(
        std::move(parts), window->handle(),
        {page_origin,
         local_file_origin,
         page_origin + "/index.html",
         [](std::string_view url) { return serve_packaged_asset(url); },
         [](std::string_view url) { return serve_local_file(url); },
         [&bridge](std::string_view origin, std::string_view request) { return bridge.handle(origin, request); },
         {},
         {}}));

    auto fake_time = reinterpret_cast<FakeTime>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"EmbeddedBrowserWebView.dll"), "FakeWebView2Time")));
    if (!fake_time) {
        std::fputs("the stand-in runtime's timing hook is missing\n", stderr);
        return 1;
    }
    const std::string document = page_origin + "/index.html";
    const std::string script = page_origin + std::string(packaged_assets[1].path);
    const std::string message = R"({"id":1,"request":{"command":"get_mouse_location","args":{}}})";
    const std::string request = R"({"command":"get_mouse_location","args":{}})";

    std::printf("%d runs each, microseconds        glue p50   glue p99  direct p50 direct p99  ratio\n", runs);
    for (const std::string& url : {document, script}) {
        std::vector<double> glue(static_cast<size_t>(runs));
        fake_time("request", url.c_str(), "", runs, glue.data());
        const auto direct = timed(runs, [&] { (void)serve_packaged_asset(url); });
        row(url == document ? "request /index.html" : "request page script", glue, direct);
    }
    std::vector<double> glue(static_cast<size_t>(runs));
    fake_time("message", message.c_str(), (page_origin + "/index.html").c_str(), runs, glue.data());
    const auto direct = timed(runs, [&] { (void)bridge.handle(page_origin, request); });
    row("message get_mouse_location", glue, direct);
    return 0;
}
