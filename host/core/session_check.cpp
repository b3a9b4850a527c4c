#include "session_check.hpp"

namespace tessivar {
namespace {

std::string_view value_of(EnvironmentLookup lookup, const char* name) {
    const char* value = lookup(name);
    return value ? std::string_view(value) : std::string_view();
}

}  // namespace

std::expected<DisplaySystem, std::string> choose_display_system(EnvironmentLookup lookup, LayerShellProbe probe) {
    const std::string_view session_type = value_of(lookup, "XDG_SESSION_TYPE");
    const std::string_view wayland_display = value_of(lookup, "WAYLAND_DISPLAY");
    if (session_type != "wayland" && wayland_display.empty()) return DisplaySystem::x11;
    if (value_of(lookup, std::string(allow_xwayland_variable).c_str()) == "1") return DisplaySystem::x11;
    const LayerShell layer_shell = probe();
    if (layer_shell == LayerShell::offered) return DisplaySystem::wayland;

    std::string seen =
        "XDG_SESSION_TYPE=" + (session_type.empty() ? std::string("(unset)") : std::string(session_type));
    if (!wayland_display.empty()) seen += ", WAYLAND_DISPLAY=" + std::string(wayland_display);
    const std::string xwayland = "set " + std::string(allow_xwayland_variable) + "=1 to run on Xwayland anyway";
    if (layer_shell == LayerShell::missing)
        return std::unexpected(
            "this is a Wayland session (" + seen +
            ") whose compositor has no layer shell, as GNOME's and weston's have none: no program can show a "
            "small lens at the cursor there. Log in to the \"GNOME on Xorg\" session (the gear on the login "
            "screen) or another X11 session, or " +
            xwayland);
    return std::unexpected("this is a Wayland session (" + seen +
                           ") whose compositor cannot be reached: the lens needs its layer shell, or an X11 "
                           "session. Log in to an X11 session, or " +
                           xwayland);
}

}  // namespace tessivar
