#pragma once
// The page's services on GTK: the lens window, X11 monitors and hotkeys, and
// GIO's default handlers, composed behind the core's platform interface.
#include "lens_window.hpp"
#include "shell_platform.hpp"
#include "x11_hotkeys.hpp"

namespace tessivar::gtk {

// What every GTK shell answers alike, on X11 and on Wayland.
Result<void> open_with_default_handler(const std::string& address);
Theme desktop_theme();
std::string toolkit_version();

class GtkShell final : public ShellPlatform {
public:
    GtkShell(LensWindow& window, X11Hotkeys& hotkeys) : window_(window), hotkeys_(hotkeys) {}

    Result<void> show() override { return window_.show(); }
    Result<void> hide() override { return window_.hide(); }
    Result<void> set_size(PhysicalSize size) override { return window_.set_size(size); }
    Result<void> set_position(PhysicalPoint position) override { return window_.set_position(position); }
    Result<void> set_ignore_cursor_events(bool ignore) override { return window_.set_ignore_cursor_events(ignore); }
    double scale_factor() override { return window_.scale(); }
    WindowPlacement placement() override { return window_.placement(); }
    WindowState state() override { return window_.state(); }

    std::optional<MonitorInfo> current_monitor() override;
    std::vector<MonitorInfo> monitors() override;

    Result<void> register_hotkey(uint32_t id, const Hotkey& hotkey) override { return hotkeys_.grab(id, hotkey); }
    void unregister_hotkey(uint32_t id) override { hotkeys_.release(id); }

    Result<void> open_url(const std::string& address) override { return open_with_default_handler(address); }
    Theme theme() override { return desktop_theme(); }
    std::string shell_version() override { return toolkit_version(); }

private:
    LensWindow& window_;
    X11Hotkeys& hotkeys_;
};

}  // namespace tessivar::gtk
