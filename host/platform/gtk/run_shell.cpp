#include <gtk/gtk.h>

#include "page_view.hpp"
#include "shell_parts.hpp"
#include "shell_runner.hpp"
#include "tray_indicator.hpp"

namespace tessivar::gtk {

Result<ShellParts> build_shell(const HostConfig& config) {
    // Named before GTK starts, so every window's class says "Tessivar".
    g_set_prgname(std::string(config.package_name).c_str());
    g_set_application_name(std::string(config.product_name).c_str());
    gdk_set_program_class(std::string(config.product_name).c_str());
    // The event loop. X11 has no DPI virtualisation to opt out of.
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");

    if (auto tray = add_tray_icon(config); !tray) return std::unexpected(tray.error());

    static LensWindow window(config.window);
    static Bridge bridge(window);
    auto view = create_page_view(config, bridge);
    if (!view) return std::unexpected(view.error());
    window.set_content(*view);
    window.set_page_sink([widget = *view](const std::string& event) { send_to_page(widget, event); });
    window.hotkeys().on_press([](uint32_t id) { bridge.on_hotkey(id); });
    return ShellParts{&window, &bridge, *view};
}

}  // namespace tessivar::gtk

namespace tessivar::platform {

Result<void> run_shell(const HostConfig& config) {
    auto shell = gtk::build_shell(config);
    if (!shell) return std::unexpected(shell.error());
    gtk_main();
    return fail("the event loop ended");
}

}  // namespace tessivar::platform
