#pragma once
// Global hotkeys on Wayland. No protocol lets a client grab a key for the
// whole desktop, so each desktop's own way stands behind this: sway's key
// bindings, KDE's global shortcuts.
#include <cstdint>
#include <functional>

#include "global_hotkeys.hpp"

namespace tessivar::wayland {

class DesktopHotkeys : public GlobalHotkeys {
public:
    // Called with the id of a pressed hotkey, where presses come to this
    // process (KDE); sway runs "tessivar --toggle" instead.
    void on_press(std::function<void(uint32_t)> handler) { handler_ = std::move(handler); }
    // Every hotkey of ours goes; for the process's ending, where nothing unwinds.
    virtual void release_all() = 0;

protected:
    std::function<void(uint32_t)> handler_;
};

}  // namespace tessivar::wayland
