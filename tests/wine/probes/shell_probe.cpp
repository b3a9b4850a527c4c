// Runs parts of the Win32 shell alone for the Wine tests: the tray with its
// menu, the lens window, global hotkeys. Prints "ready" once it can be driven.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "event_loop.hpp"
#include "host_config.hpp"
#include "hotkey.hpp"
#include "icons.hpp"
#include "lens_window.hpp"
#include "text.hpp"
#include "tray.hpp"
#include "tray_icon.hpp"
#include "win32_hotkeys.hpp"
#include "win32_shell.hpp"

using namespace tessivar;

namespace {

void print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string hex(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

template <class T>
T need(Result<T> part) {
    if (!part) {
        std::fprintf(stderr, "%s\n", part.error().description.c_str());
        std::exit(3);
    }
    return std::move(*part);
}

void need(Result<void> done) {
    if (!done) {
        std::fprintf(stderr, "%s\n", done.error().description.c_str());
        std::exit(3);
    }
}

// The tray as the program builds it; every event is printed, then handled
// by the program's own handler, so "Quit" ends the process with 0.
int run_tray() {
    auto menu = need(win32::TrayMenu::build({{quit_item_id, quit_item_label}}));
    auto loop = need(win32::EventLoop::create());
    auto tray = need(win32::TrayIcon::add(*loop, std::move(menu), tray_icon, L"Tessivar", [](const TrayEvent& event) {
        const char* kinds[] = {"menu_item_click", "left_click", "right_click", "double_click"};
        print(std::string("event ") + kinds[static_cast<int>(event.kind)] + " " + event.item_id);
        on_tray_event(event);
    }));
    print("ready");
    loop->run();
    return 0;
}

std::string rect_text(const RECT& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
           std::to_string(r.bottom - r.top);
}

// The lens window's make-up before and after it is shown.
int run_window() {
    auto loop = need(win32::EventLoop::create());
    auto window = need(win32::LensWindow::create(HostConfig{}.window, window_icon));
    win32::Win32Hotkeys hotkeys(*loop);
    win32::Win32Shell shell(*window, hotkeys);
    const HWND hwnd = window->handle();
    const auto style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    std::wstring title(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    title.resize(static_cast<size_t>(GetWindowTextW(hwnd, title.data(), static_cast<int>(title.size()))));
    RECT bounds{};
    GetWindowRect(hwnd, &bounds);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    print("style " + hex(static_cast<uint64_t>(GetWindowLongPtrW(hwnd, GWL_STYLE))));
    print("exstyle " + hex(static_cast<uint64_t>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE))));
    print("bounds " + rect_text(bounds));
    print("monitor " + rect_text(monitor.rcMonitor));
    print("title " + win32::utf8_lossy(title));
    print(std::string("visible ") + (shell.state().visible ? "1" : "0"));
    print(std::string("decorated ") + ((style & WS_CAPTION) == WS_CAPTION ? "1" : "0"));
    print(std::string("resizable ") + ((style & WS_THICKFRAME) != 0 ? "1" : "0"));
    need(shell.show());
    print(std::string("shown ") + (shell.state().visible ? "1" : "0"));
    print(std::string("foreground ") + (GetForegroundWindow() == hwnd ? "1" : "0"));
    return 0;
}

// Ctrl+Alt+A prints a line per press; Ctrl+Alt+Q ends the run. The lens
// window is shown so that the X keyboard focus is on a Wine window.
int run_hotkeys() {
    auto loop = need(win32::EventLoop::create());
    auto window = need(win32::LensWindow::create(HostConfig{}.window, window_icon));
    win32::Win32Hotkeys hotkeys(*loop);
    win32::Win32Shell shell(*window, hotkeys);
    need(shell.register_hotkey(1, need(parse_hotkey("Ctrl+Alt+A"))));
    need(shell.register_hotkey(2, need(parse_hotkey("Ctrl+Alt+Q"))));
    hotkeys.on_press([](uint32_t id) {
        print("hotkey " + std::to_string(id));
        if (id == 2) PostQuitMessage(0);
    });
    need(shell.show());
    print("ready");
    loop->run();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "tray") return run_tray();
    if (mode == "window") return run_window();
    if (mode == "hotkeys") return run_hotkeys();
    std::fputs("usage: shell_probe tray | window | hotkeys\n", stderr);
    return 2;
}
