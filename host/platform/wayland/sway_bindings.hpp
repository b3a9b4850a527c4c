#pragma once
// Global hotkeys on Wayland. No protocol lets a client grab a key for the
// whole desktop; sway runs a command on a key of its own configuration, so
// there the hotkey becomes a binding, added through sway's IPC socket
// (SWAYSOCK), that runs this executable with --toggle; it goes again when the
// process ends. Other compositors get one line on stderr saying how to bind a
// key to "tessivar --toggle".
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "hotkey.hpp"
#include "result.hpp"

namespace tessivar::wayland {

// sway's name for a hotkey ("ctrl+alt+a"); nothing for a key it has no name for.
std::optional<std::string> sway_key_combination(const Hotkey& hotkey);

class SwayBindings {
public:
    // `environment` is SWAYSOCK's value; empty outside sway.
    explicit SwayBindings(std::string socket_path);
    ~SwayBindings();
    SwayBindings(const SwayBindings&) = delete;
    SwayBindings& operator=(const SwayBindings&) = delete;

    Result<void> bind(uint32_t id, const Hotkey& hotkey);
    void unbind(uint32_t id);
    // Every binding of ours goes; for the process's ending, where nothing unwinds.
    void unbind_all();

private:
    Result<void> run(const std::string& command);

    std::string socket_path_;
    std::map<uint32_t, std::string> bound_;  // id → sway's key combination
    bool said_unsupported_ = false;
};

}  // namespace tessivar::wayland
