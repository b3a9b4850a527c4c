#include "gtk_shell.hpp"

#include <webkit2/webkit2.h>

#include "glib_handle.hpp"

namespace tessivar::gtk {

Result<void> GtkShell::open_url(const std::string& address) {
    GError* raw = nullptr;
    if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &raw)) {
        glib::GErrorPtr error{raw};
        return fail(error ? error->message : "no handler for the address");
    }
    return {};
}

Theme GtkShell::theme() {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark ? Theme::dark : Theme::light;
}

std::string GtkShell::shell_version() {
    return "gtk " + std::to_string(gtk_get_major_version()) + "." + std::to_string(gtk_get_minor_version()) +
           ", webkitgtk " + std::to_string(webkit_get_major_version()) + "." +
           std::to_string(webkit_get_minor_version());
}

}  // namespace tessivar::gtk
