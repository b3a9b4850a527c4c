#pragma once
// What a platform shell (GTK + WebKitGTK, Win32 + the system web view) offers
// the core: the lens window, monitors, global hotkeys, opening addresses and
// delivering events to the page. The core turns page requests into these
// calls behind the permission gate; platforms never parse page messages.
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
    PhysicalPoint position;
    PhysicalSize size;
    double scale_factor = 1.0;
};

enum class Theme { unknown, light, dark };

class Shell {
public:
    virtual ~Shell() = default;

    // The lens window.
    virtual double scale_factor() = 0;
    virtual PhysicalPoint inner_position() = 0;
    virtual PhysicalPoint outer_position() = 0;
    virtual PhysicalSize inner_size() = 0;
    virtual PhysicalSize outer_size() = 0;
    virtual bool is_fullscreen() = 0;
    virtual bool is_minimized() = 0;
    virtual bool is_maximized() = 0;
    virtual bool is_decorated() = 0;
    virtual bool is_resizable() = 0;
    virtual bool is_visible() = 0;
    virtual std::string title() = 0;
    virtual Theme theme() = 0;
    virtual Result<void> show() = 0;  // also activates the window
    virtual Result<void> hide() = 0;
    // Physical pixels; neither activates the window nor restacks it.
    virtual Result<void> set_inner_size(PhysicalSize size) = 0;
    virtual Result<void> set_outer_position(PhysicalPoint position) = 0;
    virtual Result<void> set_ignore_cursor_events(bool ignore) = 0;

    // Monitors, in physical pixels.
    virtual std::optional<MonitorInfo> current_monitor() = 0;
    virtual std::optional<MonitorInfo> primary_monitor() = 0;
    virtual std::vector<MonitorInfo> available_monitors() = 0;

    // System-wide hotkeys without key repeat. `id` comes back through
    // ShellEvents::on_hotkey once per press.
    virtual Result<void> grab_hotkey(uint32_t id, const Hotkey& hotkey) = 0;
    virtual void release_hotkey(uint32_t id) = 0;

    // Opens an address with the system's default handler.
    virtual Result<void> open_address(const std::string& address) = 0;

    // Calls window.__tessivar__.emit(event) in the page; `event_json` is a
    // JSON object produced by the core.
    virtual void deliver_to_page(const std::string& event_json) = 0;

    virtual std::string shell_version() = 0;
};

}  // namespace tessivar
