#pragma once
// UTF-8 ↔ UTF-16 at the Win32 edge.
#include <string>
#include <string_view>

#include "result.hpp"

namespace tessivar::win32 {

// Strict: an unpaired surrogate is a failure.
Result<std::string> utf8_from_wide(std::wstring_view text);
// For messages only: invalid sequences become U+FFFD.
std::string utf8_lossy(std::wstring_view text);
// Invalid UTF-8 becomes U+FFFD.
std::wstring wide_from_utf8(std::string_view text);

}  // namespace tessivar::win32
