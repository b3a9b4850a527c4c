#pragma once
// One output's picture through wlr screencopy, copied into a shared-memory
// buffer of ours, without the cursor.
#include <cstddef>
#include <memory>

#include "output_capture.hpp"

namespace tessivar::wayland {

class ShmBuffer;

class Screencopy final : public OutputCapture {
public:
    explicit Screencopy(Outputs& outputs);
    ~Screencopy() override;
    Screencopy(const Screencopy&) = delete;
    Screencopy& operator=(const Screencopy&) = delete;

    Result<FrameView> capture(const Output& output) override;

private:
    Outputs& outputs_;
    std::unique_ptr<ShmBuffer> buffer_;  // kept for the next capture of the same size
};

}  // namespace tessivar::wayland
