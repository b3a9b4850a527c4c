#pragma once
// The page's services on Wayland: the layer-shell lens and its pointer
// catchers, the outputs as xdg-output describes them, and the desktop's own
// hotkeys (sway's bindings, KDE's global shortcuts).
#include "desktop_hotkeys.hpp"
#include "gtk_shell.hpp"
#include "layer_lens_window.hpp"
#include "pointer_catchers.hpp"
#include "wayland_display.hpp"

namespace tessivar::wayland {

class WaylandShell final : public gtk::GtkShell {
public:
    WaylandShell(LayerLensWindow& window, PointerCatchers& catchers, WaylandDisplay& display, DesktopHotkeys& hotkeys)
        : GtkShell(window, hotkeys), catchers_(catchers), display_(display) {}

    Result<void> show() override;
    Result<void> hide() override;
    std::vector<MonitorInfo> monitors() override { return display_.monitors(); }
    std::string shell_version() override { return GtkShell::shell_version() + ", wayland"; }

private:
    PointerCatchers& catchers_;
    WaylandDisplay& display_;
};

}  // namespace tessivar::wayland
