// Tessivar on Windows: one screenshot, then the shell (event loop, tray,
// lens window, web view) until "Quit" ends the process.
#include <utility>

#include "bridge.hpp"
#include "event_loop.hpp"
#include "host_config.hpp"
#include "icons.hpp"
#include "lens_window.hpp"
#include "screenshot.hpp"
#include "shell_startup.hpp"
#include "start_gate.hpp"
#include "toggle_window.hpp"
#include "tray.hpp"
#include "tray_icon.hpp"
#include "web_view.hpp"
#include "win32_shell.hpp"

int main(int argc, char** argv) {
    using namespace tessivar;
    // Options, and a copy already running, end the process before anything else.
    const auto start = decide_start(argc, argv);
    if (start.exit_status) return *start.exit_status;

    // The page's first request finds this picture; a failure here is fatal
    // before any part of the shell exists.
    update_screenshot();
    auto menu = built(win32::TrayMenu::build({{quit_item_id, quit_item_label}}));
    const HostConfig config;

    auto loop = built(win32::EventLoop::create());
    auto tray = built(win32::TrayIcon::add(*loop, std::move(menu), tray_icon, L"Tessivar", on_tray_event));
    auto window = built(win32::LensWindow::create(config.window, window_icon));
    win32::Win32Shell shell(*loop, *window);
    Bridge bridge(shell, config);
    loop->on_hotkey([&bridge](uint32_t id) { bridge.on_hotkey(id); });
    auto toggle = built(win32::ToggleWindow::create([&bridge] { bridge.on_toggle_request(); }));
    auto web_view = built(win32::create_web_view(*window, config, bridge));
    shell_failed(loop->run());
}
