#pragma once
// The X11 shell under a Wayland session: the hotkey grab and the screen
// capture would only see Xwayland's windows, so the program refuses to start
// unless the user asks for Xwayland explicitly.
#include <optional>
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

// The message to end with in a Wayland session (WAYLAND_DISPLAY set, or
// XDG_SESSION_TYPE "wayland") without the opt-in; nothing otherwise. The
// probe runs only in such a session.
std::optional<std::string> wayland_session_refusal(
    EnvironmentLookup lookup, LayerShellProbe probe = [] { return LayerShell::unknown; });

}  // namespace tessivar
