#pragma once
// The hotkeys of a Wayland desktop that lets no program take a key (GNOME,
// weston, wlroots compositors other than sway): nothing is bound, and the
// first hotkey says so once, with the way out ("tessivar --toggle").
#include "desktop_hotkeys.hpp"

namespace tessivar::wayland {

class NoDesktopHotkeys final : public DesktopHotkeys {
public:
    Result<void> grab(uint32_t id, const Hotkey& hotkey) override;
    void release(uint32_t) override {}
    void release_all() override {}
};

}  // namespace tessivar::wayland
