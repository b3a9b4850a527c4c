// Cursor and monitor lookup through Xlib (XQueryPointer) and RandR 1.5.
#include <cstdint>
#include <limits>

#include "connection.hpp"
#include "display.hpp"

namespace tessivar::platform {
namespace {

// Squared distance from a point to a rectangle; 0 inside it.
int64_t distance_squared(int64_t x, int64_t y, const x11::Monitor& monitor) {
    const int64_t left = monitor.x;
    const int64_t top = monitor.y;
    const int64_t right = left + monitor.width;  // exclusive
    const int64_t bottom = top + monitor.height;
    const int64_t dx = x < left ? left - x : (x >= right ? x - right + 1 : 0);
    const int64_t dy = y < top ? top - y : (y >= bottom ? y - bottom + 1 : 0);
    return dx * dx + dy * dy;
}

}  // namespace

ScreenPoint cursor_position() {
    auto display = x11::connection();
    if (!display) return {};
    Window root = 0;
    Window child = 0;
    int root_x = 0;
    int root_y = 0;
    int window_x = 0;
    int window_y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(*display, DefaultRootWindow(*display), &root, &child, &root_x, &root_y, &window_x, &window_y,
                       &mask))
        return {};
    auto monitors = x11::monitors(*display);
    if (!monitors) return {root_x, root_y};
    const ScreenPoint origin = x11::virtual_screen_origin(*monitors);
    return {root_x - origin.x, root_y - origin.y};
}

uint32_t monitor_index_at(ScreenPoint point) {
    // No connection or no monitor list: nothing is listed, so "one past the
    // end" of an empty list.
    auto display = x11::connection();
    if (!display) return 0;
    auto monitors = x11::monitors(*display);
    if (!monitors) return 0;

    const ScreenPoint origin = x11::virtual_screen_origin(*monitors);
    const int64_t x = int64_t(point.x) + origin.x;
    const int64_t y = int64_t(point.y) + origin.y;
    // The first containing monitor wins; else the nearest, earlier on ties.
    uint32_t nearest = static_cast<uint32_t>(monitors->size());
    int64_t nearest_distance = std::numeric_limits<int64_t>::max();
    for (uint32_t i = 0; i < monitors->size(); ++i) {
        const int64_t distance = distance_squared(x, y, (*monitors)[i]);
        if (distance < nearest_distance) {
            nearest = i;
            nearest_distance = distance;
        }
        if (distance == 0) break;
    }
    return nearest;
}

Result<std::vector<DisplayDescription>> list_displays() {
    auto display = x11::connection();
    if (!display) return std::unexpected(display.error());
    auto monitors = x11::monitors(*display);
    if (!monitors) return std::unexpected(monitors.error());
    std::vector<DisplayDescription> displays;
    displays.reserve(monitors->size());
    // X has no DPI virtualisation: the reported size is the device size.
    for (const x11::Monitor& monitor : *monitors)
        displays.push_back(DisplayDescription{monitor.name, monitor.width, monitor.height, 1.0f});
    return displays;
}

}  // namespace tessivar::platform
