#include "this_executable.hpp"

#include <unistd.h>

#include <array>

namespace tessivar::wayland {

std::optional<std::string> this_executable() {
    std::array<char, 4096> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return std::nullopt;
    return std::string(path.data(), size_t(length));
}

}  // namespace tessivar::wayland
