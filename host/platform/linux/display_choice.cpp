#include "display_choice.hpp"

#include "x11_display.hpp"

namespace tessivar::platform {
namespace {

DisplayServices*& chosen() {
    static x11::X11Display x11_display;
    static DisplayServices* services = &x11_display;
    return services;
}

}  // namespace

void use_display_services(DisplayServices& services) { chosen() = &services; }

ScreenPoint cursor_position() { return chosen()->cursor_position(); }

uint32_t monitor_index_at(ScreenPoint point) { return chosen()->monitor_index_at(point); }

Result<std::vector<DisplayDescription>> list_displays() { return chosen()->list_displays(); }

Result<FrameView> grab_display_area(const DisplayDescription& display, int32_t x, int32_t y, int32_t width,
                                    int32_t height) {
    return chosen()->grab_display_area(display, x, y, width, height);
}

}  // namespace tessivar::platform
