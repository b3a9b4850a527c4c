#pragma once
// Global hotkeys on sway. sway runs a command on a key of its own
// configuration, so the hotkey becomes a binding, added through sway's IPC
// socket (SWAYSOCK), that calls the toggle service ("tessivar --toggle" does
// the same, slower); it goes again when the process ends. A combination the
// user's configuration binds is never taken: that is the held-hotkey dead
// end. sway tells no program of bindings made at run time (swaymsg bindsym),
// so those cannot be seen.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "desktop_hotkeys.hpp"
#include "sway_ipc.hpp"

namespace tessivar::wayland {

// sway's name for a hotkey ("ctrl+alt+a"); nothing for a key it has no name for.
std::optional<std::string> sway_key_combination(const Hotkey& hotkey);

class SwayBindings final : public DesktopHotkeys {
public:
    // `socket_path` is SWAYSOCK's value.
    explicit SwayBindings(std::string socket_path);
    ~SwayBindings() override;
    SwayBindings(const SwayBindings&) = delete;
    SwayBindings& operator=(const SwayBindings&) = delete;

    Result<void> grab(uint32_t id, const Hotkey& hotkey) override;
    void release(uint32_t id) override;
    void release_all() override;

private:
    SwayIpc ipc_;
    std::map<uint32_t, std::string> bound_;  // id → sway's key combination
};

}  // namespace tessivar::wayland
