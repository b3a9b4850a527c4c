#pragma once
// What both GTK shells answer alike, on X11 and on Wayland: GIO's default
// handlers, GTK's theme and versions, over the window and hotkeys each
// display system brings.
#include "windowed_shell.hpp"

namespace tessivar::gtk {

class GtkShell : public WindowedShell {
public:
    using WindowedShell::WindowedShell;

    Result<void> open_url(const std::string& address) override;
    Theme theme() override;
    std::string shell_version() override;
};

}  // namespace tessivar::gtk
