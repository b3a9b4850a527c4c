// Cursor and monitor lookup through Xlib (XQueryPointer) and RandR 1.5.
#include <cstdint>
#include <vector>

#include "connection.hpp"
#include "monitor_geometry.hpp"
#include "x11_display.hpp"

namespace tessivar::x11 {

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
    std::vector<ScreenRect> rects;
    rects.reserve(monitors->size());
    for (const x11::Monitor& monitor : *monitors)
        rects.push_back({monitor.x, monitor.y, monitor.width, monitor.height});
    return static_cast<uint32_t>(nearest_rect(rects, int64_t(point.x) + origin.x, int64_t(point.y) + origin.y));
}

Result<std::vector<DisplayDescription>> list_displays() {
    Display* const display = TRY(x11::connection());
    const auto monitors = TRY(x11::monitors(display));
    std::vector<DisplayDescription> displays;
    displays.reserve(monitors.size());
    // X has no DPI virtualisation: the reported size is the device size.
    for (const x11::Monitor& monitor : monitors)
        displays.push_back(DisplayDescription{monitor.name, monitor.width, monitor.height, 1.0f});
    return displays;
}

}  // namespace tessivar::x11
