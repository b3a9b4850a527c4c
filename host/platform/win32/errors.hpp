#pragma once
// GetLastError and HRESULT codes become Error values here, once.
#include <cstdint>
#include <string_view>

#include "result.hpp"

namespace tessivar::win32 {

// "<call> failed: <system text> (error N)".
Error system_error(std::string_view call, uint32_t code);
// The same with GetLastError().
Error last_error(std::string_view call);
Error hresult_error(std::string_view call, int32_t hresult);

}  // namespace tessivar::win32
