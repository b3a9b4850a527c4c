#include "desktop_checks.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <memory>
#include <string>

#include "dead_ends.hpp"
#include "glib_handle.hpp"

namespace tessivar::gtk {
namespace {

bool status_notifier_watcher_running() {
    GObjectPtr<GDBusConnection> bus{g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)};
    if (!bus) return false;
    const std::unique_ptr<GVariant, decltype(&g_variant_unref)> reply{
        g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
                                    G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr),
        g_variant_unref};
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(reply.get(), "(b)", &owned);
    return owned;
}

bool xembed_tray_running(GdkScreen* screen) {
    Display* display = GDK_SCREEN_XDISPLAY(screen);
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None;
}

}  // namespace

void report_missing_tray_host(GdkScreen* screen) {
    if (!status_notifier_watcher_running() && !xembed_tray_running(screen)) report_dead_end(DeadEnd::no_tray_host);
}

void report_missing_compositor(GdkScreen* screen) {
    if (!gdk_screen_is_composited(screen)) report_dead_end(DeadEnd::no_compositor);
}

}  // namespace tessivar::gtk
