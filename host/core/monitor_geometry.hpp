#pragma once
// Which monitor a point belongs to: the one containing it, else the nearest.
// Shared by the cursor's monitor lookup and the window's current monitor.
#include <cstddef>
#include <cstdint>
#include <span>

namespace tessivar {

struct ScreenRect {
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;
};

// Squared distance from (x, y) to the nearest pixel of `rect`; 0 inside it.
int64_t distance_squared(int64_t x, int64_t y, const ScreenRect& rect);

// Index of the first rectangle containing (x, y), else of the nearest, the
// earlier one on ties; `rects.size()` when there is none.
size_t nearest_rect(std::span<const ScreenRect> rects, int64_t x, int64_t y);

}  // namespace tessivar
