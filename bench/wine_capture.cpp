// Capture → PNG on the Win32 GDI path, timed per run: prints the median of
// the whole and of the GDI part (BitBlt + GetDIBits) in milliseconds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "display.hpp"
#include "png_encoder.hpp"

using namespace tessivar;

namespace {

double now_ms() {
    static const double ticks_per_ms = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / ticks_per_ms;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 30;
    auto displays = platform::list_displays();
    if (!displays || displays->empty()) {
        std::fputs("no display\n", stderr);
        return 1;
    }
    const DisplayDescription display = displays->front();
    const auto width = static_cast<int32_t>(static_cast<float>(display.width) * display.scale_factor);
    const auto height = static_cast<int32_t>(static_cast<float>(display.height) * display.scale_factor);
    PngEncoder encoder;
    std::vector<double> total, gdi, encode, png_bytes;
    for (int i = 0; i < runs + 1; ++i) {
        const double start = now_ms();
        auto frame = platform::grab_display_area(display, 0, 0, width, height);
        const double grabbed = now_ms();
        if (!frame) return std::fprintf(stderr, "%s\n", frame.error().description.c_str()), 1;
        auto png = encoder.encode(*frame);
        const double encoded = now_ms();
        if (!png) return std::fprintf(stderr, "%s\n", png.error().description.c_str()), 1;
        if (i == 0) continue;  // the first run sizes the buffers
        total.push_back(encoded - start);
        gdi.push_back(grabbed - start);
        encode.push_back(encoded - grabbed);
        png_bytes.push_back(static_cast<double>(png->size()));
    }
    const double median_total = median(total), median_gdi = median(gdi);
    std::printf("size %dx%d runs %d\n", width, height, runs);
    std::printf("median_total_ms %.2f\nmedian_gdi_ms %.2f\nmedian_encode_ms %.2f\ngdi_share %.1f%%\npng_bytes %.0f\n",
                median_total, median_gdi, median(encode), 100.0 * median_gdi / median_total, median(png_bytes));
    return 0;
}
