#include "gtk_shell.hpp"

#include <webkit2/webkit2.h>

#include "glib_handle.hpp"
#include "monitors.hpp"

namespace tessivar::gtk {

std::optional<MonitorInfo> GtkShell::current_monitor() { return monitor_for(monitor_layout(), window_.area()); }

std::vector<MonitorInfo> GtkShell::monitors() { return describe_monitors(monitor_layout()); }

Result<void> open_with_default_handler(const std::string& address) {
    GError* raw = nullptr;
    if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &raw)) {
        GErrorPtr error{raw};
        return fail(error ? error->message : "no handler for the address");
    }
    return {};
}

Theme desktop_theme() {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark ? Theme::dark : Theme::light;
}

std::string toolkit_version() {
    return "gtk " + std::to_string(gtk_get_major_version()) + "." + std::to_string(gtk_get_minor_version()) +
           ", webkitgtk " + std::to_string(webkit_get_major_version()) + "." +
           std::to_string(webkit_get_minor_version());
}

}  // namespace tessivar::gtk
