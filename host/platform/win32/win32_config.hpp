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

// Switches for the Chromium engine of the Windows web view, given to the
// runtime as additional browser arguments. The screenshot's pixels already are
// the display's values: without sRGB forced, Chromium colour-manages the
// untagged PNG on any display whose profile is not sRGB. Chromium's own
// guess at whether the window is covered is off: a web view created in a
// hidden window, as the lens's is, can stay blank when first shown while the
// guess runs, and the lens tells the browser itself when it is hidden.
inline constexpr std::string_view chromium_browser_arguments =
    "--force-color-profile=srgb --disable-features=CalculateNativeWinOcclusion";

// The Windows web view's runtime, for a user who does not have it or whose
// copy is too old.
inline constexpr std::string_view webview2_download_page = "https://developer.microsoft.com/microsoft-edge/webview2/";
// The oldest runtime with every interface the glue calls (the memory target
// came with 1.0.1823.32); an older one ends the start with the update page.
inline constexpr std::string_view webview2_oldest_runtime = "114.0.1823.32";
// Creating the web view again after a failure that can pass (the browser
// processes of a copy that just quit still hold the engine's folder): the
// waits before each further attempt, in milliseconds.
inline constexpr uint32_t web_view_creation_retry_delays_ms[] = {250, 750, 2000};
// After its browser process has gone, a web view is built anew only once the
// runtime says the old processes have released the engine's folder, or after
// this many milliseconds without that word (then the retries above apply).
inline constexpr uint32_t browser_exit_wait_ms = 10'000;
// A renderer that stops responding is reported again every few seconds until
// it responds; a busy machine or a long decode can cause one or two reports.
// The page is reloaded at this report of one episode, several seconds into a
// real hang; reports further apart than the gap below start a new episode.
inline constexpr int unresponsive_reports_before_reload = 3;
inline constexpr uint32_t unresponsive_report_gap_ms = 15'000;
// The web view's browser process ending is survived by building the web view
// anew, this many times within this span; once more, and the program ends.
inline constexpr int browser_rebuild_limit = 3;
inline constexpr uint32_t browser_rebuild_span_ms = 60'000;

}  // namespace tessivar::win32
