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
// Its answer while the page has not registered the toggle hotkey yet.
inline constexpr std::string_view toggle_not_ready_error = "org.tessivar.lens.Error.NotReady";
// How long `tessivar --toggle` waits for the running copy's answer.
inline constexpr int toggle_reply_timeout_ms = 10000;

// Longest wait for the session bus to answer a question at start-up.
inline constexpr int session_bus_question_timeout_ms = 5000;

// Fixed start-up failure text of the shell.
inline constexpr std::string_view shell_failed_message = "shell application failed to run";

}  // namespace tessivar
