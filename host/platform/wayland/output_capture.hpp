#pragma once
// One output's picture, by whichever means the compositor offers: wlr
// screencopy on wlroots compositors, KWin's screenshot service on KDE Plasma.
#include <cstddef>
#include <cstdint>

#include "display.hpp"
#include "outputs.hpp"

namespace tessivar::wayland {

class OutputCapture {
public:
    virtual ~OutputCapture() = default;
    // The picture of `output` without the cursor; valid until the next capture.
    // `output` is read before the first wait only: the compositor may take it
    // away meanwhile.
    virtual Result<FrameView> capture(const Output& output) = 0;
};

// Red, green, blue bytes into the core's order (blue, green, red), in place.
void swap_red_and_blue(std::byte* pixels, uint32_t width, uint32_t height, size_t stride);

}  // namespace tessivar::wayland
