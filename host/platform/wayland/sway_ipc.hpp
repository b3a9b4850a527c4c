#pragma once
// Questions to sway over its IPC socket (SWAYSOCK), each on a connection of
// its own and answered within a deadline: a sway that hangs must not hang us.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "result.hpp"

namespace tessivar::wayland {

// sway's IPC socket (SWAYSOCK) when running inside sway, else nothing.
std::optional<std::string> sway_socket();

enum class SwayMessage : uint32_t {
    run_command = 0,
    get_outputs = 3,
    get_config = 9,
};

class SwayIpc {
public:
    explicit SwayIpc(std::string socket_path) : socket_path_(std::move(socket_path)) {}

    // sway's answer to `payload` of kind `type`, parsed.
    Result<nlohmann::json> ask(SwayMessage type, const std::string& payload) const;
    // Runs one command; fails when sway refuses it.
    Result<void> run(const std::string& command) const;
    // The text of the configuration file sway read last. Bindings made at run
    // time (swaymsg bindsym) are not in it.
    Result<std::string> config() const;
    // The layout (logical) centre of the output that has the focus; sway's
    // focus follows the pointer onto each output it enters, unless the user
    // turned focus_follows_mouse off.
    Result<std::optional<std::pair<double, double>>> focused_output_centre() const;

private:
    std::string socket_path_;
};

}  // namespace tessivar::wayland
