#pragma once
// One output's picture, by whichever means the compositor offers: wlr
// screencopy on wlroots compositors, KWin's screenshot service on KDE Plasma.
#include "display.hpp"
#include "outputs.hpp"

namespace tessivar::wayland {

class OutputCapture {
public:
    virtual ~OutputCapture() = default;
    // The picture of `output` without the cursor; valid until the next capture.
    virtual Result<FrameView> capture(const Output& output) = 0;
};

}  // namespace tessivar::wayland
