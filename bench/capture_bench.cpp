// Answers each "capture" line on stdin with one update_screenshot call and a
// line "<microseconds> <path>", so a driver can interleave it with other tools.
// "encode none|up RGB WIDTH HEIGHT PNG [BANDS]" writes the RGB file as the
// capture would, at the row filter named (and in that many bands; by default
// as many as the host picks) -> "<microseconds> <bytes>", the time of a second
// encoding by the same encoder, as the host's is reused.
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "png_encoder.hpp"
#include "screenshot.hpp"

namespace {

std::string encode(std::istringstream& words) {
    std::string filter, rgb_path, png_path;
    uint32_t width = 0, height = 0;
    unsigned bands = 0;
    words >> filter >> rgb_path >> width >> height >> png_path;
    words >> bands;
    std::ifstream in(rgb_path, std::ios::binary);
    const std::string rgb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (rgb.size() != size_t(width) * height * 3) return "ERROR the RGB file has the wrong size";
    // As the capture hands pictures over: BGRX.
    std::vector<std::byte> bgrx(size_t(width) * height * 4);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        bgrx[i * 4] = std::byte(rgb[i * 3 + 2]);
        bgrx[i * 4 + 1] = std::byte(rgb[i * 3 + 1]);
        bgrx[i * 4 + 2] = std::byte(rgb[i * 3]);
    }
    tessivar::PngEncoder encoder(bands, filter == "up" ? tessivar::PngRowFilter::up : tessivar::PngRowFilter::none);
    const tessivar::FrameView frame{bgrx.data(), width, height, size_t(width) * 4};
    if (auto first = encoder.encode(frame); !first) return "ERROR " + first.error().description;
    const auto start = std::chrono::steady_clock::now();
    auto png = encoder.encode(frame);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!png) return "ERROR " + png.error().description;
    std::ofstream(png_path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()) + " " +
           std::to_string(png->size());
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "encode") {
            std::cout << encode(words) << std::endl;
            continue;
        }
        if (command != "capture") continue;
        const auto start = std::chrono::steady_clock::now();
        const std::string path = tessivar::update_screenshot();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        std::cout << std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() << ' ' << path << std::endl;
    }
    return 0;
}
