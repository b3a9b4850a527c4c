#include "virtual_screen.hpp"

#include <cmath>

namespace tessivar::wayland {

PhysicalPoint screen_corner(const OutputPlace& first, const OutputPlace& output) {
    return {output.x - first.x, output.y - first.y};
}

ScreenPoint screen_point(std::span<const OutputPlace> outputs, double x, double y) {
    if (outputs.empty()) return {int32_t(std::floor(x)), int32_t(std::floor(y))};
    for (const OutputPlace& output : outputs) {
        const double local_x = x - output.x, local_y = y - output.y;
        if (local_x < 0 || local_y < 0 || local_x >= output.logical_width || local_y >= output.logical_height) continue;
        const PhysicalPoint corner = screen_corner(outputs.front(), output);
        return {corner.x + int32_t(std::floor(local_x * output.scale)),
                corner.y + int32_t(std::floor(local_y * output.scale))};
    }
    return {int32_t(std::floor(x)) - outputs.front().x, int32_t(std::floor(y)) - outputs.front().y};
}

PhysicalPoint layer_margins(const OutputPlace& first, const OutputPlace& output, PhysicalPoint position) {
    const PhysicalPoint corner = screen_corner(first, output);
    const int32_t scale = output.scale > 0 ? output.scale : 1;
    // Floor, not truncation: a place left of or above the corner stays there.
    const auto logical = [scale](int32_t pixels) {
        return pixels >= 0 ? pixels / scale : -((-pixels + scale - 1) / scale);
    };
    return {logical(position.x - corner.x), logical(position.y - corner.y)};
}

}  // namespace tessivar::wayland
