#pragma once
#include <string_view>

namespace tessivar {

inline constexpr int fatal_exit_status = 101;

// Writes one line to stderr and ends the process with status 101. Used at
// start-up and inside commands alike: the host never reports these to the page.
[[noreturn]] void fatal(std::string_view message);

// What a fatal ending undoes first (the shell's tray icon and its files). One
// hook; a later call replaces it.
void on_fatal(void (*cleanup)() noexcept);

}  // namespace tessivar
