#pragma once
// The runtime's version against the oldest one the program works with. A
// runtime that is too old ends the start with a message naming the update
// page, before it can fail in a way that names nothing.
#include <string_view>

#include "result.hpp"

namespace tessivar::win32 {

// `version` as the runtime writes it ("120.0.2210.91", a channel suffix after
// a space ignored): fails when it is older than webview2_oldest_runtime.
// Text that is no version passes; the runtime's own answer is checked later.
Result<void> check_runtime_version(std::string_view version);

}  // namespace tessivar::win32
