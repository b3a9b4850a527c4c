#pragma once
// Picked by host/CMakeLists.txt for the Linux build.
#include "png_encoder.hpp"

namespace tessivar {
// WebKitGTK decodes rows without a filter sooner, which outweighs the larger
// file: a bare view shows a desktop picture at None in 0.86 (1080p) to 0.89
// (4K) of the time it takes at Up.
inline constexpr PngRowFilter target_row_filter = PngRowFilter::none;
}  // namespace tessivar
