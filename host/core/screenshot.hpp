#pragma once
#include <string>

#include "files.hpp"

namespace tessivar {

// Captures the monitor under the cursor into "screenshot.png" in the
// temporary directory and returns the file's path as UTF-8. Every failure is
// fatal (stderr, exit 101).
std::string update_screenshot();

// The path of the last screenshot written; empty before the first.
const std::string& last_screenshot_path();

// `directory` + "screenshot.png", with a separator only when the directory
// does not already end with one.
NativeString join_screenshot_path(const NativeString& directory, NativeChar separator = platform::path_separator);

}  // namespace tessivar
