#include "desktop_checks.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <string>

#include "dead_ends.hpp"
#include "host_config.hpp"
#include "session_bus.hpp"

namespace tessivar::gtk {
namespace {

bool xembed_tray_running(GdkScreen* screen) {
    Display* display = GDK_SCREEN_XDISPLAY(screen);
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None;
}

}  // namespace

void report_missing_tray_host(GdkScreen* x11_screen) {
    g_timeout_add_seconds(
        tray_host_grace_seconds,
        [](gpointer screen) -> gboolean {
            if (!gio::name_has_owner("org.kde.StatusNotifierWatcher") &&
                !(screen && xembed_tray_running(static_cast<GdkScreen*>(screen))))
                report_dead_end(DeadEnd::no_tray_host);
            return G_SOURCE_REMOVE;
        },
        x11_screen);
}

void report_missing_compositor(GdkScreen* screen) {
    if (!gdk_screen_is_composited(screen)) report_dead_end(DeadEnd::no_compositor);
}

}  // namespace tessivar::gtk
