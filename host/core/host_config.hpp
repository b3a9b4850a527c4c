#pragma once
// Every fixed value of the host, in one place.
#include <cstdint>
#include <regex>
#include <string_view>

namespace tessivar {

inline constexpr std::string_view screenshot_file_name = "screenshot.png";

// The page's own origin and the origin under which it loads files by path.
inline constexpr std::string_view page_scheme = "tessivar";
inline constexpr std::string_view page_origin = "tessivar://localhost";
inline constexpr std::string_view local_file_scheme = "asset";
inline constexpr std::string_view local_file_origin = "asset://localhost";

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
    std::string_view version = "1.3.0";
    std::string_view identifier = "org.tessivar.lens";
    WindowDefinition window;
    std::string_view page_entry = "index.html";
    std::string_view dev_url = "http://localhost:1420";  // unused by release builds
    // Part of the document's policy header; the page build adds script-src.
    std::string_view content_security_policy = "default-src 'self'; img-src 'self' asset: asset://localhost";
    std::string_view local_file_scope = "**";
    std::string_view shell_open_pattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";
};

static_assert(HostConfig{}.content_security_policy.ends_with(local_file_origin),
              "the policy's img-src must name the local-file origin");

// Tray menu.
inline constexpr std::string_view quit_item_id = "quit";
inline constexpr std::string_view quit_item_label = "Quit";

// Fixed start-up failure text of the shell.
inline constexpr std::string_view shell_failed_message = "shell application failed to run";

}  // namespace tessivar
