#pragma once
// One output's picture through wlr screencopy, copied into a shared-memory
// buffer of ours, without the cursor.
#include <cstddef>
#include <memory>

#include "display.hpp"
#include "outputs.hpp"

namespace tessivar::wayland {

class ShmBuffer;

class Screencopy {
public:
    explicit Screencopy(Outputs& outputs);
    ~Screencopy();
    Screencopy(const Screencopy&) = delete;
    Screencopy& operator=(const Screencopy&) = delete;

    // The next frame of `output`; valid until the next capture.
    Result<FrameView> capture(const Output& output);

private:
    Outputs& outputs_;
    std::unique_ptr<ShmBuffer> buffer_;  // kept for the next capture of the same size
};

}  // namespace tessivar::wayland
