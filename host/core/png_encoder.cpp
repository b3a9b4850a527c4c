// PNG framing is ours; deflate, the zlib wrapper and the CRCs come from libdeflate.
#include "png_encoder.hpp"

#include <libdeflate.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace tessivar {
namespace {

// Level 1 is the fastest setting that still finds the long runs of flat UI;
// higher levels cost far more time than they save bytes on screen content.
constexpr int compression_level = 1;

constexpr std::array<uint8_t, 8> png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t chunk_overhead = 12;  // length, type, CRC
constexpr size_t ihdr_data_size = 13;
constexpr size_t max_chunk_data = 0x7FFFFFFF;

constexpr uint8_t bit_depth = 8;
constexpr uint8_t colour_type_rgba = 6;
constexpr uint8_t filter_none = 0;
constexpr uint8_t filter_up = 2;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

void put_u32_be(std::byte* out, uint32_t value) {
    out[0] = std::byte(value >> 24);
    out[1] = std::byte(value >> 16);
    out[2] = std::byte(value >> 8);
    out[3] = std::byte(value);
}

// Fills in length and CRC around `data_size` bytes already placed after the
// chunk's type; returns the offset just past the chunk.
size_t close_chunk(std::byte* buffer, size_t chunk_start, size_t data_size) {
    put_u32_be(buffer + chunk_start, static_cast<uint32_t>(data_size));
    const std::byte* type_and_data = buffer + chunk_start + 4;
    const uint32_t crc = libdeflate_crc32(0, type_and_data, 4 + data_size);
    put_u32_be(buffer + chunk_start + 8 + data_size, crc);
    return chunk_start + chunk_overhead + data_size;
}

void put_type(std::byte* out, const char (&type)[5]) { std::memcpy(out, type, 4); }

// One BGRX row to RGBA with alpha 255. Written with shifts and masks only, so
// that plain SSE2 vectorises it.
void convert_row(const std::byte* bgrx, uint8_t* rgba, uint32_t width) {
    for (uint32_t i = 0; i < width; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, bgrx + size_t(i) * 4, 4);
        const uint32_t out = 0xFF000000u | (pixel & 0x0000FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
        std::memcpy(rgba + size_t(i) * 4, &out, 4);
    }
}

}  // namespace

struct PngEncoder::State {
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor;
    // Both only grow: a fresh 4K buffer costs more page faults than the encoding.
    std::vector<uint8_t> filtered;
    std::vector<uint8_t> previous_row;
    std::vector<std::byte> output;
};

PngEncoder::PngEncoder() : state_(std::make_unique<State>()) {}
PngEncoder::~PngEncoder() = default;

Result<std::span<const std::byte>> PngEncoder::encode(const FrameView& frame) {
    if (frame.pixels == nullptr || frame.width == 0 || frame.height == 0)
        return fail("the picture is empty");
    if (frame.width > max_chunk_data / 4 || frame.height > max_chunk_data)
        return fail("the picture is too large for PNG");
    if (frame.stride < size_t(frame.width) * 4)
        return fail("the picture's rows overlap");
    if (!state_->compressor) {
        state_->compressor.reset(libdeflate_alloc_compressor(compression_level));
        if (!state_->compressor) return fail("out of memory for the compressor");
    }

    const size_t row_bytes = size_t(frame.width) * 4;
    const size_t filtered_size = (row_bytes + 1) * frame.height;
    if (state_->filtered.size() < filtered_size) state_->filtered.resize(filtered_size);
    if (state_->previous_row.size() < row_bytes) state_->previous_row.resize(row_bytes);

    // The "up" filter turns repeated rows of flat UI into zeros, which level 1
    // compresses far better than raw pixels for a small cost.
    uint8_t* previous = state_->previous_row.data();
    for (uint32_t y = 0; y < frame.height; ++y) {
        uint8_t* out = state_->filtered.data() + (row_bytes + 1) * y;
        const std::byte* in = frame.pixels + frame.stride * y;
        if (y == 0) {
            out[0] = filter_none;
            convert_row(in, out + 1, frame.width);
            std::memcpy(previous, out + 1, row_bytes);
            continue;
        }
        out[0] = filter_up;
        // Converted in place, then differenced against the previous row
        // while the previous row becomes this one.
        convert_row(in, out + 1, frame.width);
        for (size_t i = 0; i < row_bytes; ++i) {
            const uint8_t current = out[1 + i];
            out[1 + i] = uint8_t(current - previous[i]);
            previous[i] = current;
        }
    }

    const size_t bound = libdeflate_zlib_compress_bound(state_->compressor.get(), filtered_size);
    const size_t header_size = png_signature.size() + chunk_overhead + ihdr_data_size;
    const size_t capacity = header_size + chunk_overhead + bound + chunk_overhead;
    if (state_->output.size() < capacity) state_->output.resize(capacity);
    std::byte* buffer = state_->output.data();

    std::memcpy(buffer, png_signature.data(), png_signature.size());
    size_t at = png_signature.size();

    put_type(buffer + at + 4, "IHDR");
    std::byte* ihdr = buffer + at + 8;
    put_u32_be(ihdr, frame.width);
    put_u32_be(ihdr + 4, frame.height);
    ihdr[8] = std::byte(bit_depth);
    ihdr[9] = std::byte(colour_type_rgba);
    ihdr[10] = std::byte(0);  // compression method: zlib
    ihdr[11] = std::byte(0);  // filter method: adaptive
    ihdr[12] = std::byte(0);  // no interlace
    at = close_chunk(buffer, at, ihdr_data_size);

    put_type(buffer + at + 4, "IDAT");
    const size_t compressed_size = libdeflate_zlib_compress(state_->compressor.get(), state_->filtered.data(),
                                                            filtered_size, buffer + at + 8, bound);
    if (compressed_size == 0) return fail("the compressor ran out of room");
    if (compressed_size > max_chunk_data) return fail("the compressed picture is too large for one PNG chunk");
    at = close_chunk(buffer, at, compressed_size);

    put_type(buffer + at + 4, "IEND");
    at = close_chunk(buffer, at, 0);

    return std::span<const std::byte>(buffer, at);
}

}  // namespace tessivar
