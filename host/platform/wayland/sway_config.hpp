#pragma once
// What sway's configuration text binds, read as sway reads it: variables
// (set $mod Mod4), modifier aliases (Control, Mod1...), keys in any case,
// bindsym's flags and blocks; bindings inside a mode block are not the
// default mode's. bindcode bindings name key codes, not keys: not seen here.
#include <optional>
#include <string>
#include <string_view>

namespace tessivar::wayland {

// The command `config` binds to `combination` (sway's notation, as
// sway_key_combination writes it) in the default mode, if any.
std::optional<std::string> sway_config_binding(std::string_view config, std::string_view combination);

}  // namespace tessivar::wayland
