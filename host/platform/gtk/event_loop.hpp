#pragma once
// The shell's event loop on GTK: the main thread's GLib main loop, with GTK
// opened on the display first.
#include "host_config.hpp"
#include "result.hpp"
#include "session_check.hpp"

namespace tessivar::gtk {

class EventLoop {
public:
    // Names the program for the window system and opens the display of
    // `display_system`. Neither has DPI virtualisation to opt out of.
    static Result<EventLoop> create(const HostConfig& config, DisplaySystem display_system);

    // Runs until the process ends from inside it; returns only if the loop
    // stops, which is a failure.
    Error run();

private:
    EventLoop() = default;
};

}  // namespace tessivar::gtk
