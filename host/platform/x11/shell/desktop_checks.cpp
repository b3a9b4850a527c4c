#include "desktop_checks.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <string>

#include "dead_ends.hpp"
#include "tray_indicator.hpp"

namespace tessivar::x11 {
namespace {

bool xembed_tray_running(GdkScreen* screen) {
    Display* display = GDK_SCREEN_XDISPLAY(screen);
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None;
}

}  // namespace

void report_missing_tray_host(GdkScreen* screen) {
    gtk::report_missing_tray_host_later([screen] { return xembed_tray_running(screen); });
}

void report_missing_compositor(GdkScreen* screen) {
    if (!gdk_screen_is_composited(screen)) report_dead_end(DeadEnd::no_compositor);
}

}  // namespace tessivar::x11
