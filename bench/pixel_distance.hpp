#pragma once
// How alike two pictures of the screen look, for the probes that watch the
// lens: pixels are 0x00RRGGBB words, rows top first, no padding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bench {

// A picture as the probes write it: BGRX bytes, which are those words on this
// little-endian machine.
inline std::vector<uint32_t> read_pixels(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<uint32_t> pixels(bytes.size() / 4);
    std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
    return pixels;
}

inline double equal_fraction(const uint32_t* seen, const std::vector<uint32_t>& expected, size_t count) {
    size_t equal = 0;
    for (size_t i = 0; i < count; ++i) equal += ((seen[i] ^ expected[i]) & 0xffffff) == 0;
    return double(equal) / double(count);
}

// Mean brightness difference (0-255) between two pictures, the smallest over
// shifts of up to max_shift pixels. The magnification is nearest-neighbour,
// and two renderings of the same state may sample the source one pixel apart
// (a shift of one zoom factor's worth of screen pixels); two different
// pictures still differ by tens. Every fourth pixel of every fourth row is
// enough and keeps a poll within a millisecond or two.
struct Distance {
    double value;
    int dx, dy;
};

inline int brightness(uint32_t pixel) { return int((pixel & 0xff) + ((pixel >> 8) & 0xff) + ((pixel >> 16) & 0xff)); }

inline Distance shifted_distance(const uint32_t* seen, const uint32_t* expected, int width, int height, int max_shift) {
    Distance best{1e9, 0, 0};
    for (int dy = -max_shift; dy <= max_shift; ++dy)
        for (int dx = -max_shift; dx <= max_shift; ++dx) {
            long total = 0, count = 0;
            for (int y = max_shift; y < height - max_shift; y += 4)
                for (int x = max_shift; x < width - max_shift; x += 4) {
                    total +=
                        std::abs(brightness(seen[y * width + x]) - brightness(expected[(y + dy) * width + x + dx]));
                    ++count;
                }
            const double value = count ? double(total) / (3.0 * double(count)) : 0;
            if (value < best.value) best = {value, dx, dy};
        }
    return best;
}

}  // namespace bench
