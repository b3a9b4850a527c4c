#pragma once
// The narrow interface a platform shell (GTK + WebKitGTK, Win32 + WebView2)
// implements for the page's services: the lens window, its monitors, global
// hotkeys and opening addresses. The core owns everything else: it parses page
// requests, checks them against the service table, converts logical pixels and
// writes every answer. A platform never parses a page message.
//
// Besides this interface a shell provides, once per process:
//   - a transport: delivers each page message to Bridge::handle with the
//     sender's origin and hands the reply back; delivers the events that
//     Bridge::connect_page receives;
//   - the two URL-scheme hooks, answered by serve_packaged_asset and
//     serve_local_file (asset_server.hpp);
//   - an exit undo (exit_path.hpp) for each thing it does to the desktop.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hotkey.hpp"
#include "result.hpp"

namespace tessivar {

struct PhysicalPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct PhysicalSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

struct MonitorInfo {
    std::string name;
    PhysicalPoint position;  // virtual-screen coordinates
    PhysicalSize size;
    double scale_factor = 1.0;
    bool primary = false;
};

// Where the lens window is, in physical pixels: the client area ("inner") and
// the window with any frame ("outer").
struct WindowPlacement {
    PhysicalPoint inner_position;
    PhysicalPoint outer_position;
    PhysicalSize inner_size;
    PhysicalSize outer_size;
};

struct WindowState {
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool fullscreen = false;
};

enum class Theme { unknown, light, dark };

class ShellPlatform {
public:
    virtual ~ShellPlatform() = default;

    // The lens window. Showing also activates it; sizes and positions are
    // physical pixels and neither activates nor restacks the window.
    virtual Result<void> show() = 0;
    virtual Result<void> hide() = 0;
    virtual Result<void> set_size(PhysicalSize size) = 0;
    virtual Result<void> set_position(PhysicalPoint outer_position) = 0;
    virtual Result<void> set_ignore_cursor_events(bool ignore) = 0;
    // Physical pixels per logical pixel where the window is; asked once per
    // size or position change, so it must be cheap.
    virtual double scale_factor() = 0;
    virtual WindowPlacement placement() = 0;
    virtual WindowState state() = 0;

    // The monitor holding the window (also while hidden), and every monitor
    // in monitor order with the primary one flagged.
    virtual std::optional<MonitorInfo> current_monitor() = 0;
    virtual std::vector<MonitorInfo> monitors() = 0;

    // System-wide hotkeys without key repeat. `id` comes back through
    // Bridge::on_hotkey once per press.
    virtual Result<void> register_hotkey(uint32_t id, const Hotkey& hotkey) = 0;
    virtual void unregister_hotkey(uint32_t id) = 0;

    // Opens an address, already checked against the shell-open pattern, with
    // the system's default handler.
    virtual Result<void> open_url(const std::string& address) = 0;

    virtual Theme theme() = 0;
    virtual std::string shell_version() = 0;
};

}  // namespace tessivar
