#pragma once
// Fixed values of the Windows host alone.
#include <cstdint>
#include <string_view>

namespace tessivar::win32 {

// The Windows web view's runtime, for a user who does not have it.
inline constexpr std::string_view webview2_download_page = "https://developer.microsoft.com/microsoft-edge/webview2/";
// Creating the web view again after a failure that can pass (the browser
// processes of a copy that just quit still hold the engine's folder): the
// waits before each further attempt, in milliseconds.
inline constexpr uint32_t web_view_creation_retry_delays_ms[] = {250, 750, 2000};

// The Windows log, in the program's folder under %LOCALAPPDATA%: at most this
// many bytes, then it becomes the old log (one generation kept).
inline constexpr std::string_view log_file_name = "tessivar.log";
inline constexpr std::string_view old_log_file_name = "tessivar.old.log";
inline constexpr uint32_t log_file_cap_bytes = 256 * 1024;

}  // namespace tessivar::win32
