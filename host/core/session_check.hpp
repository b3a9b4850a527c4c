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

// The message to end with in a Wayland session (WAYLAND_DISPLAY set, or
// XDG_SESSION_TYPE "wayland") without the opt-in; nothing otherwise.
std::optional<std::string> wayland_session_refusal(EnvironmentLookup lookup);

}  // namespace tessivar
