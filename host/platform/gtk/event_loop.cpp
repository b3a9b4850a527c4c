#include "event_loop.hpp"

#include <gtk/gtk.h>

#include <string>

#include "ending_signals.hpp"

namespace tessivar::gtk {

Result<EventLoop> EventLoop::create(const HostConfig& config, DisplaySystem display_system) {
    // Named before GTK starts, so every window's class says "Tessivar".
    g_set_prgname(std::string(config.package_name).c_str());
    g_set_application_name(std::string(config.product_name).c_str());
    gdk_set_program_class(std::string(config.product_name).c_str());
    // Only the chosen system, whatever GDK_BACKEND says: the X11 shell's
    // hotkeys, capture and placement speak Xlib, the Wayland shell's speak
    // Wayland on GDK's connection.
    const bool x11 = display_system == DisplaySystem::x11;
    gdk_set_allowed_backends(x11 ? "x11" : "wayland");
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
    // Ending signals end the process from this loop; the X11 shell adds a
    // lost display.
    end_on_signals();
    return EventLoop();
}

Error EventLoop::run() {
    gtk_main();
    return Error{"the event loop ended"};
}

}  // namespace tessivar::gtk
