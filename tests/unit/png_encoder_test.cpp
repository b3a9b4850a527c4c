// The encoder's layout by hand, its pixels through libpng: an independent decoder.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "png_encoder.hpp"

// While set, every allocation on a thread other than the one that set it
// fails, as it would on a helper thread of a machine out of memory.
std::atomic<bool> helper_allocations_fail{false};
std::thread::id allocating_thread;

void* operator new(std::size_t size) {
    if (helper_allocations_fail.load() && std::this_thread::get_id() != allocating_thread) throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
// Out of line: inlined at a new-expression, GCC takes free() for a mismatch.
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace tessivar {
namespace {

struct FailingHelperAllocations {
    FailingHelperAllocations() {
        allocating_thread = std::this_thread::get_id();
        helper_allocations_fail = true;
    }
    ~FailingHelperAllocations() { helper_allocations_fail = false; }
    FailingHelperAllocations(const FailingHelperAllocations&) = delete;
    FailingHelperAllocations& operator=(const FailingHelperAllocations&) = delete;
};

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

std::vector<Chunk> chunks_of(std::span<const std::byte> png) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(png.data());
    static constexpr uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_GE(png.size(), 8u);
    EXPECT_EQ(std::memcmp(bytes, signature, 8), 0);
    std::vector<Chunk> chunks;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = be32(bytes + at);
        chunks.push_back({std::string(reinterpret_cast<const char*>(bytes + at + 4), 4),
                          std::vector<uint8_t>(bytes + at + 8, bytes + at + 8 + length)});
        at += 12 + length;
    }
    return chunks;
}

// A BGRX frame whose unused bytes hold junk, with `padding` junk bytes after each row.
struct Frame {
    std::vector<std::byte> pixels;
    FrameView view;
};

Frame make_frame(uint32_t width, uint32_t height, size_t padding, uint32_t seed = 1) {
    Frame frame;
    const size_t stride = size_t(width) * 4 + padding;
    frame.pixels.resize(stride * height);
    uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : frame.pixels) {
        state = state * 1664525u + 1013904223u;
        byte = std::byte(state >> 24);
    }
    frame.view = {frame.pixels.data(), width, height, stride};
    return frame;
}

std::vector<uint8_t> expected_rgba(const FrameView& frame) {
    std::vector<uint8_t> rgba;
    for (uint32_t y = 0; y < frame.height; ++y)
        for (uint32_t x = 0; x < frame.width; ++x) {
            const auto* bgrx = reinterpret_cast<const uint8_t*>(frame.pixels + frame.stride * y + size_t(x) * 4);
            rgba.insert(rgba.end(), {bgrx[2], bgrx[1], bgrx[0], 0xFF});
        }
    return rgba;
}

std::vector<uint8_t> decode_with_libpng(std::span<const std::byte> png, uint32_t& width, uint32_t& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        ADD_FAILURE() << "libpng: " << image.message;
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) ADD_FAILURE() << "libpng: " << image.message;
    width = image.width;
    height = image.height;
    return rgba;
}

struct Size {
    uint32_t width;
    uint32_t height;
    size_t padding;
};

void PrintTo(const Size& size, std::ostream* out) {
    *out << size.width << "x" << size.height << " + " << size.padding << " bytes of padding per row";
}

class PngRoundTrip : public testing::TestWithParam<Size> {};

TEST_P(PngRoundTrip, HasOnlyHeaderDataAndEndChunks) {
    const Frame frame = make_frame(GetParam().width, GetParam().height, GetParam().padding);
    PngEncoder encoder;
    auto png = encoder.encode(frame.view);
    ASSERT_TRUE(png) << png.error().description;

    const std::vector<Chunk> chunks = chunks_of(*png);
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_TRUE(chunks.back().data.empty());
    for (size_t i = 1; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i].type, "IDAT");

    const std::vector<uint8_t>& ihdr = chunks.front().data;
    ASSERT_EQ(ihdr.size(), 13u);
    EXPECT_EQ(be32(ihdr.data()), GetParam().width);
    EXPECT_EQ(be32(ihdr.data() + 4), GetParam().height);
    EXPECT_EQ(std::vector<uint8_t>(ihdr.begin() + 8, ihdr.end()), (std::vector<uint8_t>{8, 6, 0, 0, 0}));
}

constexpr PngRowFilter filters[] = {PngRowFilter::none, PngRowFilter::up};

std::string name_of(PngRowFilter filter) { return filter == PngRowFilter::none ? "filter None" : "filter Up"; }

TEST_P(PngRoundTrip, DecodesToTheSamePixelsWithOpaqueAlpha) {
    const Frame frame = make_frame(GetParam().width, GetParam().height, GetParam().padding);
    const std::vector<uint8_t> expected = expected_rgba(frame.view);
    // Every band count, whatever this machine's cores would choose.
    for (const PngRowFilter filter : filters)
        for (unsigned bands = 1; bands <= 8; ++bands) {
            PngEncoder encoder(bands, filter);
            auto png = encoder.encode(frame.view);
            ASSERT_TRUE(png) << png.error().description;

            uint32_t width = 0;
            uint32_t height = 0;
            const std::vector<uint8_t> decoded = decode_with_libpng(*png, width, height);
            EXPECT_EQ(width, GetParam().width) << bands << " bands, " << name_of(filter);
            EXPECT_EQ(height, GetParam().height) << bands << " bands, " << name_of(filter);
            EXPECT_TRUE(decoded == expected) << bands << " bands, " << name_of(filter);
        }
}

// The image data inflated by libdeflate (the encoder deflates with ISA-L):
// each row's first byte names its filter. The top row has none to refer to.
TEST_P(PngRoundTrip, EveryRowCarriesTheChosenFilter) {
    const Frame frame = make_frame(GetParam().width, GetParam().height, GetParam().padding);
    const size_t line_bytes = size_t(GetParam().width) * 4 + 1;
    for (const PngRowFilter filter : filters)
        for (unsigned bands = 1; bands <= 8; ++bands) {
            PngEncoder encoder(bands, filter);
            auto png = encoder.encode(frame.view);
            ASSERT_TRUE(png) << png.error().description;
            std::vector<uint8_t> compressed;
            for (const Chunk& chunk : chunks_of(*png))
                if (chunk.type == "IDAT") compressed.insert(compressed.end(), chunk.data.begin(), chunk.data.end());
            std::vector<uint8_t> lines(line_bytes * GetParam().height);
            libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
            size_t inflated = 0;
            const auto status = libdeflate_zlib_decompress(inflater, compressed.data(), compressed.size(), lines.data(),
                                                           lines.size(), &inflated);
            libdeflate_free_decompressor(inflater);
            ASSERT_EQ(status, LIBDEFLATE_SUCCESS) << bands << " bands, " << name_of(filter);
            ASSERT_EQ(inflated, lines.size());
            for (uint32_t y = 0; y < GetParam().height; ++y) {
                const uint8_t expected = filter == PngRowFilter::up && y > 0 ? 2 : 0;
                ASSERT_EQ(lines[line_bytes * y], expected)
                    << "row " << y << ", " << bands << " bands, " << name_of(filter);
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         testing::Values(Size{1, 1, 0}, Size{3, 2, 0}, Size{17, 5, 0}, Size{17, 5, 12}, Size{640, 1, 4},
                                         Size{1, 480, 0}, Size{333, 211, 36}, Size{1101, 501, 20}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
                                    "_padding" + std::to_string(info.param.padding);
                         });

TEST(PngEncoder, ReusedBuffersLeaveNoTraceOfTheLargerPicture) {
    const Frame large = make_frame(300, 200, 0, 7);
    const Frame small = make_frame(31, 9, 8, 9);
    PngEncoder reused;
    ASSERT_TRUE(reused.encode(large.view));
    auto again = reused.encode(small.view);
    ASSERT_TRUE(again);
    const std::vector<std::byte> second(again->begin(), again->end());

    PngEncoder fresh;
    auto first = fresh.encode(small.view);
    ASSERT_TRUE(first);
    // Compared in place: GCC 14 misreads a temporary copy's freeing here
    // as freeing a pointer into the middle of a block.
    EXPECT_TRUE(std::ranges::equal(*first, second));
}

TEST(PngEncoder, AnAllocationFailureOnAHelperThreadIsAFailureNotAnEnding) {
    const Frame frame = make_frame(333, 211, 36);
    PngEncoder encoder(3);
    {
        const FailingHelperAllocations failing;
        auto png = encoder.encode(frame.view);
        ASSERT_FALSE(png);
        EXPECT_EQ(png.error().description, "out of memory");
    }
    // The same encoder works again once memory is to be had.
    auto png = encoder.encode(frame.view);
    ASSERT_TRUE(png) << png.error().description;
    uint32_t width = 0;
    uint32_t height = 0;
    EXPECT_TRUE(decode_with_libpng(*png, width, height) == expected_rgba(frame.view));
}

TEST(PngEncoder, RefusesFramesItCannotEncode) {
    const Frame frame = make_frame(4, 4, 0);
    PngEncoder encoder;
    EXPECT_FALSE(encoder.encode(FrameView{}));
    EXPECT_FALSE(encoder.encode(FrameView{frame.view.pixels, 0, 4, 16}));
    EXPECT_FALSE(encoder.encode(FrameView{frame.view.pixels, 4, 4, 12}));  // rows overlap
}

}  // namespace
}  // namespace tessivar
