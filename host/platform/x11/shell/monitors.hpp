#pragma once
// The monitors as the page sees them: RandR monitors moved into
// virtual-screen coordinates, where the primary monitor's corner is the
// origin, the same as the cursor's.
#include <gdk/gdk.h>

#include <optional>
#include <vector>

#include "connection.hpp"
#include "shell_platform.hpp"

namespace tessivar::x11 {

struct MonitorLayout {
    std::vector<Monitor> monitors;  // root-window coordinates
    ScreenPoint origin;             // the virtual screen's origin in root coordinates
    // Device pixels per logical pixel: GDK's scale (GDK_SCALE or the desktop's
    // setting), which X11 applies to every monitor alike.
    int scale = 1;
};

// Empty when the display cannot be asked.
MonitorLayout monitor_layout();

// The monitor holding the largest part of `rect` (root coordinates), else the
// one nearest to its centre; nothing when there are no monitors.
std::optional<MonitorInfo> monitor_for(const MonitorLayout& layout, const GdkRectangle& rect);

std::vector<MonitorInfo> describe_monitors(const MonitorLayout& layout);

}  // namespace tessivar::x11
