#include "wayland_shell.hpp"

namespace tessivar::wayland {

Result<void> WaylandShell::show() {
    // The catchers first: mapped under the lens, they see the pointer from the start.
    catchers_.show();
    TRY(GtkShell::show());
    catchers_.show_pointer();
    return {};
}

Result<void> WaylandShell::hide() {
    catchers_.hide();
    return GtkShell::hide();
}

}  // namespace tessivar::wayland
