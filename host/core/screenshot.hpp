#pragma once
#include <cstdint>
#include <string>

#include "display.hpp"
#include "files.hpp"

namespace tessivar {

// Captures the monitor under the cursor into "screenshot.png" in the
// temporary directory and returns the file's path as UTF-8. Every failure is
// fatal (stderr, exit 101).
std::string update_screenshot();

// The display's size in device pixels: each reported dimension times its own
// ratio, rounded to the nearest pixel, as the system rounded it down to the
// reported size.
struct CaptureSize {
    int32_t width = 0;
    int32_t height = 0;
};
CaptureSize capture_size(const DisplayDescription& display);

// The path of the last screenshot written; empty before the first.
const std::string& last_screenshot_path();

// `directory` + "screenshot.png", with a separator only when the directory
// does not already end with one.
NativeString join_screenshot_path(const NativeString& directory, NativeChar separator = platform::path_separator);

}  // namespace tessivar
