#pragma once
// The arithmetic between the compositor's layout (logical coordinates, as
// xdg-output and layer-shell margins count) and the virtual screen the core
// sees: each output keeps its layout place, relative to the first output's
// corner, and counts device pixels from there.
#include <cstdint>
#include <span>

#include "display.hpp"
#include "shell_platform.hpp"

namespace tessivar::wayland {

struct OutputPlace {
    int32_t x = 0, y = 0;  // layout corner
    int32_t logical_width = 0, logical_height = 0;
    int32_t width = 0, height = 0;  // device pixels
    int32_t scale = 1;
};

// The virtual-screen place of `output`'s corner; `first` is the first output.
PhysicalPoint screen_corner(const OutputPlace& first, const OutputPlace& output);

// The virtual-screen pixel under layout point (x, y): on the output holding
// it, else counted from the first output's corner in logical units.
ScreenPoint screen_point(std::span<const OutputPlace> outputs, double x, double y);

// The layer-surface margins (logical, from `output`'s corner) that put a
// surface's corner at virtual-screen `position`.
PhysicalPoint layer_margins(const OutputPlace& first, const OutputPlace& output, PhysicalPoint position);

}  // namespace tessivar::wayland
