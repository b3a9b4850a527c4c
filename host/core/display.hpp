#pragma once
// What the core needs from the platform's display services. Implemented once
// per display system (X11 + RandR, Wayland, Win32); the core includes no
// platform header.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "result.hpp"

namespace tessivar {

// Virtual-screen coordinates: the primary monitor's top-left corner is (0, 0).
struct ScreenPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct DisplayDescription {
    std::string device_name;
    uint32_t width = 0;  // as the system reports it to the process
    uint32_t height = 0;
    float scale_factor = 1.0f;         // device width / reported width
    float height_scale_factor = 1.0f;  // device height / reported height
};

// A captured rectangle as the platform delivers it: 32-bit pixels, bytes
// blue, green, red, unused (little-endian 0x00RRGGBB), rows top to bottom.
// The pixels stay valid until the next capture call.
struct FrameView {
    const std::byte* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    size_t stride = 0;  // bytes from one row to the next
};

// One display system's services. Where a build serves more than one (X11 and
// Wayland on Linux), the start-up picks one and the functions below forward to
// it; mirrors those functions one for one.
class DisplayServices {
public:
    virtual ~DisplayServices() = default;
    virtual ScreenPoint cursor_position() = 0;
    virtual uint32_t monitor_index_at(ScreenPoint point) = 0;
    virtual Result<std::vector<DisplayDescription>> list_displays() = 0;
    virtual Result<FrameView> grab_display_area(const DisplayDescription& display, int32_t x, int32_t y, int32_t width,
                                                int32_t height) = 0;
};

namespace platform {

// The cursor position; (0, 0) when the system refuses the query.
ScreenPoint cursor_position();

// Index, in monitor order, of the monitor containing `point`, else of the
// nearest one; one past the last index when that monitor is not listed.
uint32_t monitor_index_at(ScreenPoint point);

// Every monitor, in monitor order.
Result<std::vector<DisplayDescription>> list_displays();

// Copies a rectangle of `display` (device pixels, relative to its top-left
// corner). The mouse cursor is not part of the picture.
Result<FrameView> grab_display_area(const DisplayDescription& display, int32_t x, int32_t y, int32_t width,
                                    int32_t height);

}  // namespace platform
}  // namespace tessivar
