#pragma once
// Fixed values of the Windows host alone.
#include <cstdint>
#include <string_view>

namespace tessivar::win32 {

// The Windows log, in the program's folder under %LOCALAPPDATA%: at most this
// many bytes, then it becomes the old log (one generation kept).
inline constexpr std::string_view log_file_name = "tessivar.log";
inline constexpr std::string_view old_log_file_name = "tessivar.old.log";
inline constexpr uint32_t log_file_cap_bytes = 256 * 1024;

}  // namespace tessivar::win32
