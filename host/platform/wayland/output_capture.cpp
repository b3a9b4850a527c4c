#include "output_capture.hpp"

#include <utility>

namespace tessivar::wayland {

void swap_red_and_blue(std::byte* pixels, uint32_t width, uint32_t height, size_t stride) {
    for (uint32_t row = 0; row < height; ++row)
        for (std::byte* pixel = pixels + row * stride; pixel < pixels + row * stride + width * 4; pixel += 4)
            std::swap(pixel[0], pixel[2]);
}

}  // namespace tessivar::wayland
