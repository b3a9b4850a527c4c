#pragma once
// Every fixed value of the host, in one place.
#include <cstdint>
#include <string_view>

#include "hotkey.hpp"
#include "product.hpp"
// The build picks one target directory: target_origins is linux_origins or
// windows_origins (web_origins.hpp).
#include "target_origins.hpp"

namespace tessivar {

inline constexpr std::string_view screenshot_file_name = "screenshot.png";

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
// Creating the web view again after a failure that can pass (the browser
// processes of a copy that just quit still hold the engine's folder): the
// waits before each further attempt, in milliseconds.
inline constexpr uint32_t web_view_creation_retry_delays_ms[] = {250, 750, 2000};
// The web view's browser process ending is survived by building the web view
// anew, this many times within this span; once more, and the program ends.
inline constexpr int browser_rebuild_limit = 3;
inline constexpr uint32_t browser_rebuild_span_ms = 60'000;

inline constexpr std::string_view page_scheme = target_origins.page_scheme;
inline constexpr std::string_view page_origin = target_origins.page_origin;
inline constexpr std::string_view local_file_scheme = target_origins.local_file_scheme;
inline constexpr std::string_view local_file_origin = target_origins.local_file_origin;

struct WindowDefinition {
    std::string_view label = "main";
    std::string_view title = "Tessivar";
    int32_t initial_width = 256;  // logical pixels
    int32_t initial_height = 256;
    bool decorations = false;
    bool transparent = true;
    bool always_on_top = true;
    bool resizable = false;
    bool skip_taskbar = false;
    bool focus_on_show = true;
};

struct HostConfig {
    std::string_view product_name = "Tessivar";
    std::string_view package_name = "tessivar";
    std::string_view version = product_version;
    std::string_view identifier = application_id;
    WindowDefinition window;
    std::string_view page_entry = "index.html";
    WebOrigins origins = target_origins;
};

// Tray menu.
inline constexpr std::string_view quit_item_id = "quit";
inline constexpr std::string_view quit_item_label = "Quit";
// How long after start a tray host may still appear before the program says
// there is none: at login the panel's watcher often comes after the programs
// the session starts.
inline constexpr unsigned tray_host_grace_seconds = 5;

// The combination the page registers to show and hide the lens; `tessivar
// --toggle` acts as if it was pressed.
inline constexpr Hotkey toggle_hotkey{modifier_control | modifier_alt, Key::a};

// `tessivar --toggle` on Linux: the session-bus name the running copy owns
// ("org.tessivar.lens"), its object, and the method that toggles.
inline constexpr std::string_view toggle_bus_name = application_id;
inline constexpr std::string_view toggle_object_path = "/org/tessivar/lens";
inline constexpr std::string_view toggle_method = "Toggle";
// What sway's key binding runs to call it, where installed (package dbus-bin).
inline constexpr std::string_view dbus_send_path = "/usr/bin/dbus-send";
// Its answer while the page has not registered the toggle hotkey yet.
inline constexpr std::string_view toggle_not_ready_error = "org.tessivar.lens.Error.NotReady";
// How long `tessivar --toggle` waits for the running copy's answer.
inline constexpr int toggle_reply_timeout_ms = 10000;

// Longest wait for the session bus to answer a question at start-up.
inline constexpr int session_bus_question_timeout_ms = 5000;

// Longest wait for the window manager to finish withdrawing the hidden lens
// window before a show maps it again, for one that never says it has.
inline constexpr unsigned withdrawal_wait_ms = 250;

// Fixed start-up failure text of the shell.
inline constexpr std::string_view shell_failed_message = "shell application failed to run";

}  // namespace tessivar
