#pragma once
// Picked by host/CMakeLists.txt for the Linux build.
#include "web_origins.hpp"

namespace tessivar {
inline constexpr const WebOrigins& target_origins = linux_origins;
}  // namespace tessivar
