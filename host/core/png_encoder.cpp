// PNG framing is ours; deflate and the zlib wrapper come from ISA-L (igzip),
// the chunk CRCs from libdeflate.
#include "png_encoder.hpp"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace tessivar {
namespace {

// igzip level 1 compresses a 4K desktop about five times faster than
// libdeflate's level 1 at a similar size; level 0 makes files half as large again.
constexpr int compression_level = 1;
constexpr size_t level_buffer_size = ISAL_DEF_LVL1_DEFAULT;

constexpr std::array<uint8_t, 8> png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t chunk_overhead = 12;  // length, type, CRC
constexpr size_t ihdr_data_size = 13;
constexpr size_t max_chunk_data = 0x7FFFFFFF;

constexpr uint8_t bit_depth = 8;
constexpr uint8_t colour_type_rgba = 6;
constexpr uint8_t filter_none = 0;
constexpr uint8_t filter_up = 2;

// Room for any zlib stream of `size` bytes: stored blocks cost 5 bytes per
// 64 KiB; the rest covers the wrapper and igzip's flush granularity.
size_t zlib_bound(size_t size) { return size + size / 8 + 65536; }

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

// Sixteen bytes at a time through the compiler's vector types (SSE2 on
// x86-64): the optimiser does not vectorise these loops at -O2 on its own,
// and they would then cost as much as the compression.
using U32x4 = uint32_t __attribute__((vector_size(16)));
using U8x16 = uint8_t __attribute__((vector_size(16)));

template <class Vector>
Vector load(const void* from) {
    Vector vector;
    std::memcpy(&vector, from, sizeof vector);
    return vector;
}

template <class Vector>
void store(void* to, Vector vector) {
    std::memcpy(to, &vector, sizeof vector);
}

// 0xXXRRGGBB (bytes B, G, R, X) to 0xFFBBGGRR (bytes R, G, B, 255).
template <class Word>
Word bgrx_to_rgba(Word pixel) {
    return (pixel & 0x0000FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16) | 0xFF000000u;
}

// Converts one BGRX row into `current` (RGBA) and writes it to `out` as is,
// or, given the previous row, as its "up" difference.
void filter_row(const std::byte* __restrict bgrx, uint8_t* __restrict current, const uint8_t* __restrict previous,
                uint8_t* __restrict out, uint32_t width) {
    uint32_t i = 0;
    for (; i + 4 <= width; i += 4) {
        const auto rgba = bgrx_to_rgba(load<U32x4>(bgrx + size_t(i) * 4));
        store(current + size_t(i) * 4, rgba);
        auto bytes = reinterpret_cast<U8x16>(rgba);
        if (previous != nullptr) bytes -= load<U8x16>(previous + size_t(i) * 4);
        store(out + size_t(i) * 4, bytes);
    }
    for (; i < width; ++i) {
        const uint32_t rgba = bgrx_to_rgba(load<uint32_t>(bgrx + size_t(i) * 4));
        store(current + size_t(i) * 4, rgba);
        for (size_t k = size_t(i) * 4; k < size_t(i) * 4 + 4; ++k)
            out[k] = uint8_t(current[k] - (previous != nullptr ? previous[k] : 0));
    }
}

}  // namespace

struct PngEncoder::State {
    isal_zstream stream;
    std::vector<uint8_t> level_buffer = std::vector<uint8_t>(level_buffer_size);
    // Both only grow: a fresh 4K buffer costs more page faults than the encoding.
    std::vector<uint8_t> filtered;
    std::vector<std::byte> output;
    // Two converted rows, current and previous, small enough to stay in cache.
    std::vector<uint8_t> rows;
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

    const size_t row_bytes = size_t(frame.width) * 4;
    const size_t filtered_size = (row_bytes + 1) * frame.height;
    if (state_->filtered.size() < filtered_size) state_->filtered.resize(filtered_size);
    if (state_->rows.size() < 2 * row_bytes) state_->rows.resize(2 * row_bytes);

    // The "up" filter turns the repeated rows of flat UI into zeros: about a
    // fifth smaller files for no measurable time.
    uint8_t* rows[2] = {state_->rows.data(), state_->rows.data() + row_bytes};
    for (uint32_t y = 0; y < frame.height; ++y) {
        uint8_t* out = state_->filtered.data() + (row_bytes + 1) * y;
        const uint8_t* previous = y == 0 ? nullptr : rows[(y & 1) ^ 1];
        out[0] = previous == nullptr ? filter_none : filter_up;
        filter_row(frame.pixels + frame.stride * y, rows[y & 1], previous, out + 1, frame.width);
    }

    const size_t bound = zlib_bound(filtered_size);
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
    isal_zstream& stream = state_->stream;
    isal_deflate_init(&stream);
    stream.level = compression_level;
    stream.level_buf = state_->level_buffer.data();
    stream.level_buf_size = static_cast<uint32_t>(state_->level_buffer.size());
    stream.gzip_flag = IGZIP_ZLIB;
    stream.end_of_stream = 1;
    stream.flush = NO_FLUSH;
    stream.next_out = reinterpret_cast<uint8_t*>(buffer + at + 8);
    stream.avail_out = static_cast<uint32_t>(std::min<size_t>(bound, UINT32_MAX));
    // avail_in is 32-bit: feed the rows in slices.
    size_t remaining = filtered_size;
    stream.next_in = state_->filtered.data();
    while (stream.internal_state.state != ZSTATE_END) {
        if (stream.avail_in == 0 && remaining > 0) {
            stream.avail_in = static_cast<uint32_t>(std::min<size_t>(remaining, 1u << 30));
            remaining -= stream.avail_in;
        }
        stream.end_of_stream = remaining == 0;
        if (const int status = isal_deflate(&stream); status != COMP_OK)
            return fail("the compressor failed with status " + std::to_string(status));
        if (stream.avail_out == 0 && stream.internal_state.state != ZSTATE_END)
            return fail("the compressor ran out of room");
    }
    const size_t compressed_size = stream.total_out;
    if (compressed_size > max_chunk_data) return fail("the compressed picture is too large for one PNG chunk");
    at = close_chunk(buffer, at, compressed_size);

    put_type(buffer + at + 4, "IEND");
    at = close_chunk(buffer, at, 0);

    return std::span<const std::byte>(buffer, at);
}

}  // namespace tessivar
