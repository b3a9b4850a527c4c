#pragma once
#include <string_view>

namespace tessivar {

inline constexpr int fatal_exit_status = 101;

// Writes one line to stderr, runs the exit undos (exit_path.hpp) and ends the
// process with status 101. Used at start-up and inside commands alike: the
// host never reports these to the page.
[[noreturn]] void fatal(std::string_view message);

}  // namespace tessivar
