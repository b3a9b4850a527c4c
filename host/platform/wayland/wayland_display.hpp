#pragma once
// The display services of a Wayland session. A client sees the pointer only
// over its own surfaces, so the position is the last one our surfaces saw.
// Virtual-screen coordinates: each output keeps its layout place (xdg-output,
// relative to the first output's corner) and counts device pixels from there,
// which is exact on every output of integer scale.
#include <optional>

#include "output_capture.hpp"
#include "outputs.hpp"
#include "shell_platform.hpp"

namespace tessivar::wayland {

class WaylandDisplay final : public DisplayServices {
public:
    WaylandDisplay(Outputs& outputs, OutputCapture& capture) : outputs_(outputs), capture_(capture) {}

    // A pointer event at layout (logical) coordinates.
    void pointer_seen(double layout_x, double layout_y);

    ScreenPoint cursor_position() override { return cursor_; }
    uint32_t monitor_index_at(ScreenPoint point) override;
    Result<std::vector<DisplayDescription>> list_displays() override;
    Result<FrameView> grab_display_area(const DisplayDescription& display, int32_t x, int32_t y, int32_t width,
                                        int32_t height) override;

    std::vector<MonitorInfo> monitors();
    // The output holding `point`, else the nearest one.
    const Output* output_at(ScreenPoint point);
    // The place of `output` in the list, counted as GDK counts its monitors.
    size_t index_of(const Output& output) const;
    // The layout corner of the output at `index`, if there is one.
    std::optional<ScreenPoint> layout_corner(size_t index);
    // The virtual-screen place of an output's corner.
    PhysicalPoint corner_of(const Output& output);

private:
    Outputs& outputs_;
    OutputCapture& capture_;
    ScreenPoint cursor_;
};

}  // namespace tessivar::wayland
