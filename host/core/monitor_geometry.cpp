#include "monitor_geometry.hpp"

#include <limits>

namespace tessivar {

int64_t distance_squared(int64_t x, int64_t y, const ScreenRect& rect) {
    const int64_t right = rect.x + rect.width - 1;  // last pixel
    const int64_t bottom = rect.y + rect.height - 1;
    const int64_t dx = x < rect.x ? rect.x - x : (x > right ? x - right : 0);
    const int64_t dy = y < rect.y ? rect.y - y : (y > bottom ? y - bottom : 0);
    return dx * dx + dy * dy;
}

size_t nearest_rect(std::span<const ScreenRect> rects, int64_t x, int64_t y) {
    size_t nearest = rects.size();
    int64_t nearest_distance = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < rects.size(); ++i) {
        const int64_t distance = distance_squared(x, y, rects[i]);
        if (distance < nearest_distance) {
            nearest = i;
            nearest_distance = distance;
        }
        if (distance == 0) break;
    }
    return nearest;
}

}  // namespace tessivar
