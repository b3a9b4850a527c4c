#include "no_desktop_hotkeys.hpp"

#include "dead_ends.hpp"

namespace tessivar::wayland {

Result<void> NoDesktopHotkeys::grab(uint32_t, const Hotkey&) {
    // The registration stands: "tessivar --toggle", bound by the user, still
    // reaches the page's handler.
    report_dead_end(DeadEnd::no_desktop_hotkeys);
    return {};
}

}  // namespace tessivar::wayland
