#pragma once
// The page's services on Wayland: the layer-shell lens and its pointer
// catchers, the outputs as xdg-output describes them, and the desktop's own
// hotkeys (sway's bindings, KDE's global shortcuts).
#include "desktop_hotkeys.hpp"
#include "gtk_shell.hpp"
#include "layer_lens_window.hpp"
#include "pointer_catchers.hpp"
#include "wayland_display.hpp"

namespace tessivar::gtk {

class WaylandShell final : public ShellPlatform {
public:
    WaylandShell(wayland::LayerLensWindow& window, wayland::PointerCatchers& catchers, wayland::WaylandDisplay& display,
                 wayland::DesktopHotkeys& hotkeys)
        : window_(window), catchers_(catchers), display_(display), hotkeys_(hotkeys) {}

    Result<void> show() override;
    Result<void> hide() override;
    Result<void> set_size(PhysicalSize size) override { return window_.set_size(size); }
    Result<void> set_position(PhysicalPoint position) override { return window_.set_position(position); }
    Result<void> set_ignore_cursor_events(bool ignore) override { return window_.set_ignore_cursor_events(ignore); }
    double scale_factor() override { return window_.scale(); }
    WindowPlacement placement() override { return window_.placement(); }
    WindowState state() override { return window_.state(); }

    std::optional<MonitorInfo> current_monitor() override;
    std::vector<MonitorInfo> monitors() override { return display_.monitors(); }

    Result<void> register_hotkey(uint32_t id, const Hotkey& hotkey) override { return hotkeys_.bind(id, hotkey); }
    void unregister_hotkey(uint32_t id) override { hotkeys_.unbind(id); }

    Result<void> open_url(const std::string& address) override { return open_with_default_handler(address); }
    Theme theme() override { return desktop_theme(); }
    std::string shell_version() override { return toolkit_version() + ", wayland"; }

private:
    wayland::LayerLensWindow& window_;
    wayland::PointerCatchers& catchers_;
    wayland::WaylandDisplay& display_;
    wayland::DesktopHotkeys& hotkeys_;
};

}  // namespace tessivar::gtk
