#pragma once
#include "handles.hpp"
#include "icons.hpp"
#include "result.hpp"

namespace tessivar::win32 {

// An icon from one of the built-in RGBA images (straight alpha).
Result<IconHandle> icon_from_image(const IconImage& image);

}  // namespace tessivar::win32
