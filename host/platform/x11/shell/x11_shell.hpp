#pragma once
// The page's services on X11: the lens window, RandR's monitors as GDK
// describes them, root-window hotkeys.
#include "gtk_shell.hpp"
#include "x11_hotkeys.hpp"
#include "x11_lens_window.hpp"

namespace tessivar::x11 {

class X11Shell final : public gtk::GtkShell {
public:
    X11Shell(X11LensWindow& window, X11Hotkeys& hotkeys) : GtkShell(window, hotkeys) {}

    std::vector<MonitorInfo> monitors() override;
};

}  // namespace tessivar::x11
