#pragma once
// PNG output of a captured frame: signature, IHDR (8-bit RGBA), IDAT, IEND and
// nothing else, compressed at a fast setting. The encoder keeps its buffers
// between calls, because a fresh 4K buffer costs more than the encoding.
#include <cstddef>
#include <memory>
#include <span>

#include "display.hpp"
#include "result.hpp"

namespace tessivar {

// The filter type every row carries (PNG's filter method 0).
enum class PngRowFilter {
    // Bytes as they are: larger files, but the web views decode them sooner,
    // which is what the lens waits for.
    none,
    // The difference to the row above: about a fifth smaller on flat UI.
    up,
};

class PngEncoder {
public:
    // `bands`: how many horizontal bands the picture is split into, each
    // filtered and compressed on its own thread (never more than its rows);
    // 0 picks by the machine's cores and the picture's size.
    explicit PngEncoder(unsigned bands = 0, PngRowFilter filter = PngRowFilter::none);
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // Encodes `frame` (BGRX) as RGBA with alpha 255. The bytes stay valid
    // until the next call.
    Result<std::span<const std::byte>> encode(const FrameView& frame);

private:
    Result<std::span<const std::byte>> encode_bands(const FrameView& frame);

    struct State;
    std::unique_ptr<State> state_;
    unsigned bands_;
    PngRowFilter filter_;
};

}  // namespace tessivar
