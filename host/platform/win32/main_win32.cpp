// Tessivar on Windows: one screenshot, then the shell (event loop, tray,
// lens window, web view) until "Quit" ends the process.
#include <string>
#include <utility>

#include "bridge.hpp"
#include "event_loop.hpp"
#include "fatal.hpp"
#include "host_config.hpp"
#include "icons.hpp"
#include "lens_window.hpp"
#include "screenshot.hpp"
#include "tray.hpp"
#include "tray_icon.hpp"
#include "web_view.hpp"
#include "win32_shell.hpp"

using namespace tessivar;

namespace {

// A shell part that cannot be built ends the process before the loop runs.
template <class T>
T built(Result<T> part) {
    if (!part) {
        platform::remove_tray_icons();
        fatal(std::string(shell_failed_message) + ": " + part.error().description);
    }
    return std::move(*part);
}

}  // namespace

int main() {
    update_screenshot();

    auto menu = built(win32::TrayMenu::build({{quit_item_id, quit_item_label}}));
    auto on_tray = [](const TrayEvent& event) { on_tray_event(event); };
    const HostConfig config;

    auto loop = built(win32::EventLoop::create());
    auto tray = built(win32::TrayIcon::add(*loop, std::move(menu), tray_icon, L"Tessivar", on_tray));
    auto window = built(win32::LensWindow::create(config.window, window_icon));
    win32::Win32Shell shell(*loop, *window);
    Bridge bridge(shell);
    loop->on_hotkey([&bridge](uint32_t id) { bridge.on_hotkey(id); });
    shell.attach(built(win32::create_web_view(window->handle(), config, bridge)));
    return loop->run();
}
