#pragma once
// This process's executable, by the path the kernel knows it by.
#include <optional>
#include <string>

namespace tessivar::wayland {

std::optional<std::string> this_executable();

}  // namespace tessivar::wayland
