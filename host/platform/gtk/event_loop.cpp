#include "event_loop.hpp"

#include <gtk/gtk.h>

#include <string>

namespace tessivar::gtk {

Result<EventLoop> EventLoop::create(const HostConfig& config) {
    // Named before GTK starts, so every window's class says "Tessivar".
    g_set_prgname(std::string(config.package_name).c_str());
    g_set_application_name(std::string(config.product_name).c_str());
    gdk_set_program_class(std::string(config.product_name).c_str());
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
    return EventLoop();
}

Error EventLoop::run() {
    gtk_main();
    return Error{"the event loop ended"};
}

}  // namespace tessivar::gtk
