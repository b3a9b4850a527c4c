// Tessivar on Linux: one screenshot, then the shell (event loop, tray, lens
// window, web view) until "Quit" ends the process.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

#include "bridge.hpp"
#include "desktop_checks.hpp"
#include "event_loop.hpp"
#include "fatal.hpp"
#include "gtk_shell.hpp"
#include "host_config.hpp"
#include "layer_shell_probe.hpp"
#include "lens_window.hpp"
#include "page_confinement.hpp"
#include "page_view.hpp"
#include "screenshot.hpp"
#include "session_check.hpp"
#include "shell_startup.hpp"
#include "start_gate.hpp"
#include "toggle_service.hpp"
#include "tray_indicator.hpp"
#include "x11_hotkeys.hpp"

int main(int argc, char** argv) {
    using namespace tessivar;
    // Options, and a copy already running, end the process before anything else.
    const auto start = decide_start(argc, argv);
    if (start.exit_status) return *start.exit_status;

    // The X11 shell would only see Xwayland's windows; say so before touching any display.
    const auto environment = [](const char* name) -> const char* { return std::getenv(name); };
    if (auto refusal = wayland_session_refusal(environment, wayland::probe_layer_shell)) fatal(*refusal);
    // The page's first request finds this picture; a failure here is fatal
    // before any part of the shell exists.
    update_screenshot();
    const HostConfig config;

    auto loop = built(gtk::EventLoop::create(config));
    built(gtk::add_tray_icon(config));
    gtk::report_missing_tray_host(gdk_screen_get_default());
    gtk::report_missing_compositor(gdk_screen_get_default());
    gtk::LensWindow window(config.window);
    gtk::X11Hotkeys hotkeys(gdk_display_get_default());
    gtk::GtkShell shell(window, hotkeys);
    Bridge bridge(shell, config);
    hotkeys.on_press([&bridge](uint32_t id) { bridge.on_hotkey(id); });
    gio::ToggleService toggle_service([&bridge] { bridge.on_toggle_request(); });
    GtkWidget* view = built(gtk::create_page_view(config, bridge));
    window.set_content(view);
    gtk::reload_after_crash(WEBKIT_WEB_VIEW(view), [&bridge, &window] {
        // The page loaded next registers its hotkey anew and expects a hidden window.
        bridge.forget_page();
        (void)window.hide();
    });
    shell_failed(loop.run());
}
