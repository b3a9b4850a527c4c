#pragma once
// The display services of an X11 session: XQueryPointer, RandR 1.5 monitors
// and MIT-SHM capture.
#include "display.hpp"

namespace tessivar::x11 {

ScreenPoint cursor_position();
uint32_t monitor_index_at(ScreenPoint point);
Result<std::vector<DisplayDescription>> list_displays();
Result<FrameView> grab_display_area(const DisplayDescription& display, int32_t x, int32_t y, int32_t width,
                                    int32_t height);

class X11Display final : public DisplayServices {
public:
    ScreenPoint cursor_position() override { return x11::cursor_position(); }
    uint32_t monitor_index_at(ScreenPoint point) override { return x11::monitor_index_at(point); }
    Result<std::vector<DisplayDescription>> list_displays() override { return x11::list_displays(); }
    Result<FrameView> grab_display_area(const DisplayDescription& display, int32_t x, int32_t y, int32_t width,
                                        int32_t height) override {
        return x11::grab_display_area(display, x, y, width, height);
    }
};

}  // namespace tessivar::x11
