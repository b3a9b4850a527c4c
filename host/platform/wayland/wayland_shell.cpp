#include "wayland_shell.hpp"

namespace tessivar::gtk {

Result<void> WaylandShell::show() {
    // The catchers first: mapped under the lens, they see the pointer from the start.
    catchers_.show();
    return window_.show();
}

Result<void> WaylandShell::hide() {
    catchers_.hide();
    return window_.hide();
}

std::optional<MonitorInfo> WaylandShell::current_monitor() {
    const wayland::Output* output = window_.output();
    if (!output) return std::nullopt;
    for (MonitorInfo& monitor : display_.monitors())
        if (monitor.name == output->name) return monitor;
    return std::nullopt;
}

}  // namespace tessivar::gtk
