// PNG framing and the zlib wrapper are ours; deflate comes from ISA-L
// (igzip), checksums from libdeflate.
#include "png_encoder.hpp"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <thread>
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

// Pictures from this size on are split into horizontal bands, each filtered
// and compressed on its own core: the bands' deflate streams, each ending on
// a byte boundary, join into one. Eight bands encode a 4K desktop in about
// 11 ms where four took about 18; the lens waits for every one of them.
constexpr size_t min_band_bytes = size_t(1) << 20;
constexpr unsigned max_bands = 8;

// zlib header: deflate with a 32 KiB window, no dictionary, check bits.
constexpr std::array<uint8_t, 2> zlib_header = {0x78, 0x01};

// Room for any deflate stream of `size` bytes: stored blocks cost 5 bytes
// per 64 KiB; the rest covers igzip's flush granularity.
size_t deflate_bound(size_t size) { return size + size / 8 + 65536; }

// The Adler-32 of two pieces joined, from each piece's (as zlib's adler32_combine).
uint32_t adler32_combine(uint32_t first, uint32_t second, size_t second_size) {
    constexpr uint32_t base = 65521;
    const auto remainder = static_cast<uint32_t>(second_size % base);
    uint32_t sum1 = first & 0xFFFF;
    uint32_t sum2 = static_cast<uint32_t>((uint64_t(remainder) * sum1) % base);
    sum1 += (second & 0xFFFF) + base - 1;
    sum2 += (first >> 16) + (second >> 16) + base - remainder;
    if (sum1 >= base) sum1 -= base;
    if (sum1 >= base) sum1 -= base;
    if (sum2 >= 2 * base) sum2 -= 2 * base;
    if (sum2 >= base) sum2 -= base;
    return sum1 | (sum2 << 16);
}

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

// Filtered rows go to the compressor in slices of about this size, so the
// filtered picture never exists whole: a 4K screen would need 33 MB for it.
constexpr size_t slice_bytes = size_t(256) << 10;

// Rows [first_row, end_row) of the picture, filtered slice by slice and
// deflated into this band's own buffer.
struct Band {
    isal_zstream stream;
    std::vector<uint8_t> level_buffer = std::vector<uint8_t>(level_buffer_size);
    std::vector<uint8_t> rows;   // current, previous and a throwaway row
    std::vector<uint8_t> slice;  // filtered rows on their way to the compressor
    // Only grows, and is not cleared when it does: untouched pages cost nothing.
    std::unique_ptr<std::byte[]> compressed;
    size_t compressed_capacity = 0;
    uint32_t first_row = 0;
    uint32_t end_row = 0;
    size_t compressed_size = 0;
    uint32_t adler = 1;
    std::string error;

    // On a helper thread an escaping exception would end the process without
    // a word: a failure stays in `error`, for the calling thread to report.
    void run(const FrameView& frame, PngRowFilter filter, bool last) noexcept {
        error.clear();
        try {
            filter_and_deflate(frame, filter, last);
        } catch (const std::bad_alloc&) {
            error = "out of memory";
        }
    }

    void filter_and_deflate(const FrameView& frame, PngRowFilter filter, bool last) {
        const size_t row_bytes = size_t(frame.width) * 4;
        const size_t line_bytes = row_bytes + 1;
        if (rows.size() < 3 * row_bytes) rows.resize(3 * row_bytes);
        const uint32_t slice_rows = uint32_t(std::clamp<size_t>(slice_bytes / line_bytes, 1, UINT32_MAX / line_bytes));
        if (slice.size() < slice_rows * line_bytes) slice.resize(slice_rows * line_bytes);
        uint8_t* slots[3] = {rows.data(), rows.data() + row_bytes, rows.data() + 2 * row_bytes};
        const bool up = filter == PngRowFilter::up;
        // A band below the top is filtered against the row above it.
        if (up && first_row > 0)
            filter_row(frame.pixels + frame.stride * (first_row - 1), slots[(first_row - 1) & 1], nullptr, slots[2],
                       frame.width);

        start_stream(line_bytes * (end_row - first_row));
        adler = 1;
        for (uint32_t y = first_row; y < end_row && error.empty();) {
            const uint32_t count = std::min(slice_rows, end_row - y);
            for (uint32_t i = 0; i < count; ++i, ++y) {
                uint8_t* out = slice.data() + line_bytes * i;
                const uint8_t* previous = !up || y == 0 ? nullptr : slots[(y & 1) ^ 1];
                out[0] = previous == nullptr ? filter_none : filter_up;
                filter_row(frame.pixels + frame.stride * y, slots[y & 1], previous, out + 1, frame.width);
            }
            adler = libdeflate_adler32(adler, slice.data(), line_bytes * count);
            deflate(slice.data(), line_bytes * count, y == end_row, last);
        }
        compressed_size = stream.total_out;
    }

    void start_stream(size_t input_size) {
        const size_t bound = deflate_bound(input_size);
        if (compressed_capacity < bound) {
            compressed.reset(new std::byte[bound]);
            compressed_capacity = bound;
        }
        isal_deflate_init(&stream);
        stream.level = compression_level;
        stream.level_buf = level_buffer.data();
        stream.level_buf_size = static_cast<uint32_t>(level_buffer.size());
        stream.gzip_flag = IGZIP_DEFLATE;
        stream.next_out = reinterpret_cast<uint8_t*>(compressed.get());
        stream.avail_out = static_cast<uint32_t>(std::min<size_t>(bound, UINT32_MAX));
    }

    // Compresses one slice. The band's final slice ends the whole stream when
    // the band is the last one; other bands stop on a byte boundary there.
    void deflate(const uint8_t* data, size_t size, bool final_slice, bool last) {
        stream.flush = final_slice && !last ? SYNC_FLUSH : NO_FLUSH;
        stream.end_of_stream = final_slice && last;
        stream.next_in = const_cast<uint8_t*>(data);
        stream.avail_in = static_cast<uint32_t>(size);
        for (;;) {
            if (const int status = isal_deflate(&stream); status != COMP_OK) {
                error = "the compressor failed with status " + std::to_string(status);
                return;
            }
            const bool done = stream.end_of_stream ? stream.internal_state.state == ZSTATE_END
                                                   : stream.avail_in == 0 && stream.avail_out > 0;
            if (done) return;
            if (stream.avail_out == 0) {
                error = "the compressor ran out of room";
                return;
            }
        }
    }
};

}  // namespace

struct PngEncoder::State {
    std::vector<std::unique_ptr<Band>> bands;
    // Only grows: a fresh 4K buffer costs more page faults than the encoding.
    std::vector<std::byte> output;
};

PngEncoder::PngEncoder(unsigned bands, PngRowFilter filter)
    : state_(std::make_unique<State>()), bands_(bands), filter_(filter) {}
PngEncoder::~PngEncoder() = default;

Result<std::span<const std::byte>> PngEncoder::encode(const FrameView& frame) {
    try {
        return encode_bands(frame);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
}

Result<std::span<const std::byte>> PngEncoder::encode_bands(const FrameView& frame) {
    if (frame.pixels == nullptr || frame.width == 0 || frame.height == 0) return fail("the picture is empty");
    if (frame.width > max_chunk_data / 4 || frame.height > max_chunk_data)
        return fail("the picture is too large for PNG");
    if (frame.stride < size_t(frame.width) * 4) return fail("the picture's rows overlap");

    const size_t row_bytes = size_t(frame.width) * 4;
    const size_t filtered_size = (row_bytes + 1) * frame.height;

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto band_count = static_cast<uint32_t>(
        bands_ > 0
            ? std::min<size_t>(bands_, frame.height)
            : std::min<size_t>({cores, max_bands, frame.height, std::max<size_t>(1, filtered_size / min_band_bytes)}));
    while (state_->bands.size() < band_count) state_->bands.push_back(std::make_unique<Band>());
    // Joined however this function is left, so no helper outlives its band.
    std::vector<std::jthread> helpers;
    helpers.reserve(band_count);
    for (uint32_t i = 0; i < band_count; ++i) {
        Band& band = *state_->bands[i];
        band.first_row = uint32_t(uint64_t(frame.height) * i / band_count);
        band.end_row = uint32_t(uint64_t(frame.height) * (i + 1) / band_count);
        const bool last = i + 1 == band_count;
        auto work = [&band, &frame, filter = filter_, last] { band.run(frame, filter, last); };
        if (i == 0) continue;  // the calling thread's share, started below
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            work();  // no thread to be had: do it here
        }
    }
    state_->bands[0]->run(frame, filter_, band_count == 1);
    for (std::jthread& helper : helpers) helper.join();

    size_t compressed_size = zlib_header.size() + 4;
    uint32_t adler = 1;
    for (uint32_t i = 0; i < band_count; ++i) {
        const Band& band = *state_->bands[i];
        if (!band.error.empty()) return fail(band.error);
        compressed_size += band.compressed_size;
        const size_t band_size = (row_bytes + 1) * (band.end_row - band.first_row);
        adler = i == 0 ? band.adler : adler32_combine(adler, band.adler, band_size);
    }
    if (compressed_size > max_chunk_data) return fail("the compressed picture is too large for one PNG chunk");

    const size_t header_size = png_signature.size() + chunk_overhead + ihdr_data_size;
    const size_t total_size = header_size + chunk_overhead + compressed_size + chunk_overhead;
    if (state_->output.size() < total_size) state_->output.resize(total_size);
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
    std::byte* data = buffer + at + 8;
    std::memcpy(data, zlib_header.data(), zlib_header.size());
    data += zlib_header.size();
    for (uint32_t i = 0; i < band_count; ++i) {
        const Band& band = *state_->bands[i];
        std::memcpy(data, band.compressed.get(), band.compressed_size);
        data += band.compressed_size;
    }
    put_u32_be(data, adler);
    at = close_chunk(buffer, at, compressed_size);

    put_type(buffer + at + 4, "IEND");
    at = close_chunk(buffer, at, 0);

    return std::span<const std::byte>(buffer, at);
}

}  // namespace tessivar
