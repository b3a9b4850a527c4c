#include "monitors.hpp"

#include <algorithm>
#include <limits>

#include "monitor_geometry.hpp"

namespace tessivar::x11 {
namespace {

MonitorInfo describe(const x11::Monitor& monitor, const MonitorLayout& layout) {
    return MonitorInfo{monitor.name,
                       {monitor.x - layout.origin.x, monitor.y - layout.origin.y},
                       {monitor.width, monitor.height},
                       double(layout.scale),
                       monitor.primary};
}

int64_t overlap(const x11::Monitor& m, const GdkRectangle& r) {
    const int64_t w = std::min<int64_t>(int64_t(m.x) + m.width, int64_t(r.x) + r.width) - std::max(m.x, r.x);
    const int64_t h = std::min<int64_t>(int64_t(m.y) + m.height, int64_t(r.y) + r.height) - std::max(m.y, r.y);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

MonitorLayout monitor_layout() {
    auto display = x11::connection();
    if (!display) return {};
    auto monitors = x11::monitors(*display);
    if (!monitors) return {};
    const ScreenPoint origin = x11::virtual_screen_origin(*monitors);
    GdkScreen* screen = gdk_screen_get_default();
    const int scale = screen ? gdk_window_get_scale_factor(gdk_screen_get_root_window(screen)) : 1;
    return {std::move(*monitors), origin, std::max(1, scale)};
}

std::optional<MonitorInfo> monitor_for(const MonitorLayout& layout, const GdkRectangle& rect) {
    const x11::Monitor* best = nullptr;
    int64_t best_overlap = 0, best_distance = std::numeric_limits<int64_t>::max();
    for (const x11::Monitor& monitor : layout.monitors) {
        if (const int64_t shared = overlap(monitor, rect); shared > best_overlap) {
            best = &monitor, best_overlap = shared;
        } else if (best_overlap == 0) {
            const int64_t distance = distance_squared(rect.x + rect.width / 2, rect.y + rect.height / 2,
                                                      {monitor.x, monitor.y, monitor.width, monitor.height});
            if (distance < best_distance) best = &monitor, best_distance = distance;
        }
    }
    if (!best) return std::nullopt;
    return describe(*best, layout);
}

std::vector<MonitorInfo> describe_monitors(const MonitorLayout& layout) {
    std::vector<MonitorInfo> described;
    for (const x11::Monitor& monitor : layout.monitors) described.push_back(describe(monitor, layout));
    return described;
}

}  // namespace tessivar::x11
