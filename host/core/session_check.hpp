#pragma once
// Which display system the shell runs on. The X11 shell under a Wayland
// session would grab the hotkey and capture only Xwayland's windows, so a
// Wayland session gets the Wayland shell where its compositor offers the
// layer shell, the X11 shell only when the user asks for Xwayland explicitly,
// and a refusal otherwise.
#include <expected>
#include <string>
#include <string_view>

namespace tessivar {

// Set to "1" to run on Xwayland inside a Wayland session anyway.
inline constexpr std::string_view allow_xwayland_variable = "TESSIVAR_ALLOW_XWAYLAND";

using EnvironmentLookup = const char* (*)(const char* name);

// Whether the session's compositor offers the layer shell, the one way a
// Wayland client places a small surface at the cursor: GNOME and weston
// offer none, so there only an X11 session serves.
enum class LayerShell { unknown, offered, missing };
using LayerShellProbe = LayerShell (*)();

enum class DisplaySystem { x11, wayland };

// X11 outside a Wayland session (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE
// "wayland") and inside one with the opt-in; Wayland when its compositor
// offers the layer shell; else the message to end with. The probe runs only
// in a Wayland session without the opt-in.
std::expected<DisplaySystem, std::string> choose_display_system(
    EnvironmentLookup lookup, LayerShellProbe probe = [] { return LayerShell::unknown; });

}  // namespace tessivar
