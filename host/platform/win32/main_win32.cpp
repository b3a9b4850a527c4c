// Tessivar on Windows: one screenshot, then the shell (event loop, tray,
// lens window, web view) until "Quit" ends the process.
#include "bridge.hpp"
#include "event_loop.hpp"
#include "host_config.hpp"
#include "icons.hpp"
#include "lens_window.hpp"
#include "log_file.hpp"
#include "page_loss.hpp"
#include "screenshot.hpp"
#include "shell_startup.hpp"
#include "start_gate.hpp"
#include "toggle_window.hpp"
#include "tray.hpp"
#include "tray_icon.hpp"
#include "web_view.hpp"
#include "win32_hotkeys.hpp"
#include "win32_shell.hpp"

int main(int argc, char** argv) {
    using namespace tessivar;
    // Options, and a copy already running, end the process before anything else.
    const auto start = decide_start(argc, argv);
    if (start.exit_status) return *start.exit_status;
    const HostConfig config;
    // Nobody sees a GUI program's stderr: what goes wrong goes to the log too.
    win32::open_log(config.identifier);
    win32::report_to_log_and_user();

    // The page's first request finds this picture; a failure here is fatal
    // before any part of the shell exists.
    update_screenshot();

    auto loop = built(win32::EventLoop::create());
    auto tray = built(win32::TrayIcon::add(*loop, built(win32::TrayMenu::build({{quit_item_id, quit_item_label}})),
                                           tray_icon, L"Tessivar", on_tray_event));
    auto window = built(win32::LensWindow::create(config.window, window_icon));
    win32::Win32Hotkeys hotkeys(*loop);
    win32::Win32Shell shell(*window, hotkeys);
    Bridge bridge(shell, config);
    hotkeys.on_press([&bridge](uint32_t id) { bridge.on_hotkey(id); });
    auto toggle = built(win32::ToggleWindow::create([&bridge] { return bridge.on_toggle_request(); }));
    auto view = built(win32::create_web_view(*window, config, bridge));
    window->set_content(view->content());
    view->on_page_lost([&bridge, &shell](std::string_view what_happened) { page_lost(bridge, shell, what_happened); });
    shell_failed(loop->run());
}
