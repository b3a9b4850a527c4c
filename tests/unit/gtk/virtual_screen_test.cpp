#include "virtual_screen.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tessivar::wayland {
namespace {

// Two outputs side by side, the second lower and at scale 2.
const OutputPlace left{0, 0, 1600, 900, 1600, 900, 1};
const OutputPlace right{1600, 100, 1280, 720, 2560, 1440, 2};
// A layout whose first output does not start at (0, 0).
const OutputPlace shifted{-1280, -200, 1280, 720, 1280, 720, 1};

TEST(VirtualScreen, APointerEventLandsOnTheDevicePixelUnderIt) {
    struct Case {
        std::vector<OutputPlace> outputs;
        double x, y;
        ScreenPoint expected;
    };
    const Case cases[] = {
        {{left, right}, 0, 0, {0, 0}},
        {{left, right}, 500.7, 400.2, {500, 400}},
        {{left, right}, 1599.9, 899.9, {1599, 899}},
        {{left, right}, 1600, 100, {1600, 100}},
        {{left, right}, 1600.75, 100.5, {1601, 101}},
        {{left, right}, 1700, 200, {1800, 300}},
        {{left, right}, 2879.5, 819.5, {1600 + 2559, 100 + 1439}},
        // Between outputs: counted in logical units from the first's corner.
        {{left, right}, 1700, 50, {1700, 50}},
        {{left, right}, -3.5, -0.5, {-4, -1}},
        {{shifted, left}, -1280, -200, {0, 0}},
        {{shifted, left}, 10, 20, {1290, 220}},
        {{}, 12.9, -3.1, {12, -4}},
    };
    for (const auto& [outputs, x, y, expected] : cases) {
        const ScreenPoint point = screen_point(outputs, x, y);
        EXPECT_EQ(point.x, expected.x) << x << "," << y;
        EXPECT_EQ(point.y, expected.y) << x << "," << y;
    }
}

TEST(VirtualScreen, MarginsPutTheSurfacesCornerWhereTheCoreAsked) {
    struct Case {
        OutputPlace first, output;
        PhysicalPoint position, margins;
    };
    const Case cases[] = {
        {left, left, {0, 0}, {0, 0}},
        {left, left, {372, 336}, {372, 336}},
        {left, right, {1600, 100}, {0, 0}},
        {left, right, {1600 + 1152, 100 + 656}, {576, 328}},
        {left, right, {1601, 101}, {0, 0}},
        {left, right, {1599, 99}, {-1, -1}},
        {shifted, left, {1280 + 372, 200 + 336}, {372, 336}},
    };
    for (const auto& [first, output, position, margins] : cases) {
        const PhysicalPoint got = layer_margins(first, output, position);
        EXPECT_EQ(got.x, margins.x) << position.x << "," << position.y;
        EXPECT_EQ(got.y, margins.y) << position.x << "," << position.y;
    }
}

TEST(VirtualScreen, MarginsAndPointerMeetAtTheSamePixel) {
    // A surface placed at a pointer's pixel has its corner under that pointer.
    for (const OutputPlace& output : {left, right})
        for (const double x : {0.0, 17.0, 640.0})
            for (const double y : {0.0, 33.0, 359.0}) {
                const std::vector<OutputPlace> outputs{left, right};
                const ScreenPoint pixel = screen_point(outputs, output.x + x, output.y + y);
                const PhysicalPoint margins = layer_margins(left, output, {pixel.x, pixel.y});
                EXPECT_EQ(margins.x, int32_t(x));
                EXPECT_EQ(margins.y, int32_t(y));
            }
}

}  // namespace
}  // namespace tessivar::wayland
