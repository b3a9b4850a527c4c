#include "event_loop.hpp"

#include <gtk/gtk.h>

#include <string>

#include "ending_signals.hpp"
#include "x_connection_loss.hpp"

namespace tessivar::gtk {

Result<EventLoop> EventLoop::create(const HostConfig& config) {
    // Named before GTK starts, so every window's class says "Tessivar".
    g_set_prgname(std::string(config.package_name).c_str());
    g_set_application_name(std::string(config.product_name).c_str());
    gdk_set_program_class(std::string(config.product_name).c_str());
    // Only X11: the hotkeys, the capture and the window placement speak Xlib,
    // so GDK must never open a Wayland display, whatever GDK_BACKEND says.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
    // Ending signals and a lost display end the process from this loop.
    end_on_x_connection_loss();
    end_on_signals();
    return EventLoop();
}

Error EventLoop::run() {
    gtk_main();
    return Error{"the event loop ended"};
}

}  // namespace tessivar::gtk
