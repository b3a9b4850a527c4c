#pragma once
// The built-in icons, as uncompressed RGBA (rows top to bottom), generated
// from icons/ at build time.
#include <cstddef>
#include <cstdint>
#include <span>

namespace tessivar {

struct IconImage {
    uint32_t width;
    uint32_t height;
    std::span<const std::byte> rgba;
};

extern const IconImage window_icon;  // 16 x 16
extern const IconImage tray_icon;    // 512 x 512

}  // namespace tessivar
