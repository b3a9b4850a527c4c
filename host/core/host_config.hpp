#pragma once
// Every fixed value of the host, in one place.
#include <cstdint>
#include <regex>
#include <string_view>

#include "hotkey.hpp"
#include "product.hpp"

namespace tessivar {

inline constexpr std::string_view screenshot_file_name = "screenshot.png";

// Where the page lives in the web view: its own origin, the origin under which
// it loads files by path, and the document's policy, which must name the
// latter in img-src. Each web view spells custom schemes its own way.
struct WebOrigins {
    std::string_view page_scheme;
    std::string_view page_origin;
    std::string_view local_file_scheme;
    std::string_view local_file_origin;
    // Part of the document's policy header; the page build adds script-src.
    std::string_view content_security_policy;
};

// WebKitGTK serves custom schemes as scheme://host.
inline constexpr WebOrigins linux_origins{
    .page_scheme = "tessivar",
    .page_origin = "tessivar://localhost",
    .local_file_scheme = "asset",
    .local_file_origin = "asset://localhost",
    .content_security_policy = "default-src 'self'; img-src 'self' asset: asset://localhost",
};

// WebView2 serves them as http://scheme.localhost.
inline constexpr WebOrigins windows_origins{
    .page_scheme = "tessivar",
    .page_origin = "http://tessivar.localhost",
    .local_file_scheme = "asset",
    .local_file_origin = "http://asset.localhost",
    .content_security_policy = "default-src 'self'; img-src 'self' asset: http://asset.localhost",
};

// Switches for the Chromium engine of the Windows web view, given to the
// runtime as additional browser arguments. The screenshot's pixels already are
// the display's values: without sRGB forced, Chromium colour-manages the
// untagged PNG on any display whose profile is not sRGB.
inline constexpr std::string_view chromium_browser_arguments = "--force-color-profile=srgb";

// The Windows web view's runtime, for a user who does not have it.
inline constexpr std::string_view webview2_download_page = "https://developer.microsoft.com/microsoft-edge/webview2/";
// Creating the web view again after a failure that can pass (the browser
// processes of a copy that just quit still hold the engine's folder): the
// waits before each further attempt, in milliseconds.
inline constexpr uint32_t web_view_creation_retry_delays_ms[] = {250, 750, 2000};
// The web view's browser process ending is survived by building the web view
// anew, this many times within this span; once more, and the program ends.
inline constexpr int browser_rebuild_limit = 3;
inline constexpr uint32_t browser_rebuild_span_ms = 60'000;

// The Windows log, in the program's folder under %LOCALAPPDATA%: at most this
// many bytes, then it becomes the old log (one generation kept).
inline constexpr std::string_view log_file_name = "tessivar.log";
inline constexpr std::string_view old_log_file_name = "tessivar.old.log";
inline constexpr uint32_t log_file_cap_bytes = 256 * 1024;

constexpr bool origins_agree(const WebOrigins& o) {
    return o.content_security_policy.ends_with(o.local_file_origin) &&
           o.page_origin.find(o.page_scheme) != o.page_origin.npos &&
           o.local_file_origin.find(o.local_file_scheme) != o.local_file_origin.npos &&
           o.page_origin != o.local_file_origin;
}
static_assert(origins_agree(linux_origins), "the Linux policy's img-src must name the local-file origin");
static_assert(origins_agree(windows_origins), "the Windows policy's img-src must name the local-file origin");

}  // namespace tessivar

// The build picks one target directory: target_origins is linux_origins or
// windows_origins.
#include "target_origins.hpp"

namespace tessivar {

inline constexpr std::string_view page_scheme = target_origins.page_scheme;
inline constexpr std::string_view page_origin = target_origins.page_origin;
inline constexpr std::string_view local_file_scheme = target_origins.local_file_scheme;
inline constexpr std::string_view local_file_origin = target_origins.local_file_origin;

struct WindowDefinition {
    std::string_view label = "main";
    std::string_view title = "Tessivar";
    std::string_view content = "index.html";
    int32_t initial_width = 256;  // logical pixels
    int32_t initial_height = 256;
    bool visible = false;
    bool decorations = false;
    bool transparent = true;
    bool always_on_top = true;
    bool resizable = false;
    bool maximized = false;
    bool fullscreen = false;
    bool skip_taskbar = false;
    bool focus_on_show = true;
    bool content_protected = false;
};

struct HostConfig {
    std::string_view product_name = "Tessivar";
    std::string_view package_name = "tessivar";
    std::string_view version = product_version;
    std::string_view identifier = application_id;
    WindowDefinition window;
    std::string_view page_entry = "index.html";
    std::string_view dev_url = "http://localhost:1420";  // unused by release builds
    WebOrigins origins = target_origins;
    std::string_view local_file_scope = "**";
    std::string_view shell_open_pattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";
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

// KDE Plasma on Wayland: the component and action names our hotkeys are
// registered under with KDE's global shortcuts (the user can rebind them in
// System Settings), and the longest wait for KWin's screenshot and its pixels.
inline constexpr std::string_view kde_shortcut_component = application_id;
inline constexpr std::string_view kde_shortcut_action = "toggle";
inline constexpr int kwin_screenshot_timeout_ms = 5000;

// Longest wait for the session bus to answer a question at start-up.
inline constexpr int session_bus_question_timeout_ms = 5000;

// Longest wait for the window manager to finish withdrawing the hidden lens
// window before a show maps it again, for one that never says it has.
inline constexpr unsigned withdrawal_wait_ms = 250;

// Fixed start-up failure text of the shell.
inline constexpr std::string_view shell_failed_message = "shell application failed to run";

}  // namespace tessivar
