#pragma once
// Picked by host/CMakeLists.txt for the Windows build.
#include "web_origins.hpp"

namespace tessivar {
inline constexpr const WebOrigins& target_origins = windows_origins;
}  // namespace tessivar
