#include "session_check.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tessivar {
namespace {

std::map<std::string, std::string> environment;

const char* lookup(const char* name) {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
}

enum class Outcome { x11, wayland, refused };

struct SessionCase {
    std::map<std::string, std::string> variables;
    LayerShell layer_shell;
    Outcome outcome;
};

LayerShell layer_shell_answer = LayerShell::unknown;

Outcome outcome_of(const std::expected<DisplaySystem, std::string>& choice) {
    if (!choice) return Outcome::refused;
    return *choice == DisplaySystem::x11 ? Outcome::x11 : Outcome::wayland;
}

TEST(SessionCheck, ChoosesX11OutsideWaylandWaylandWithTheLayerShellAndRefusesTheRest) {
    constexpr auto unknown = LayerShell::unknown, offered = LayerShell::offered, missing = LayerShell::missing;
    const SessionCase cases[] = {
        {{}, offered, Outcome::x11},
        {{{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, offered, Outcome::x11},
        {{{"XDG_SESSION_TYPE", "tty"}}, offered, Outcome::x11},
        {{{"XDG_SESSION_TYPE", "wayland"}}, unknown, Outcome::refused},
        {{{"XDG_SESSION_TYPE", "wayland"}}, offered, Outcome::wayland},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, unknown, Outcome::refused},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, missing, Outcome::refused},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, offered, Outcome::wayland},
        {{{"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", "x11"}}, offered, Outcome::x11},
        {{{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
         missing,
         Outcome::refused},
        {{{"XDG_SESSION_TYPE", "wayland"}, {"TESSIVAR_ALLOW_XWAYLAND", "1"}}, missing, Outcome::x11},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"TESSIVAR_ALLOW_XWAYLAND", "1"}}, offered, Outcome::x11},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"TESSIVAR_ALLOW_XWAYLAND", "0"}}, unknown, Outcome::refused},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"TESSIVAR_ALLOW_XWAYLAND", "yes"}}, offered, Outcome::wayland},
    };
    for (const SessionCase& c : cases) {
        environment = c.variables;
        layer_shell_answer = c.layer_shell;
        const auto choice = choose_display_system(lookup, [] { return layer_shell_answer; });
        std::string shown;
        for (const auto& [name, value] : c.variables) shown += name + "=" + value + " ";
        EXPECT_EQ(outcome_of(choice), c.outcome) << shown << int(c.layer_shell);
    }
    environment.clear();
}

TEST(SessionCheck, TheRefusalNamesTheSessionWhatIsNeededAndTheWayOut) {
    environment = {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-1"}};
    const auto refusal = choose_display_system(lookup);
    ASSERT_FALSE(refusal);
    EXPECT_NE(refusal.error().find("Wayland session (XDG_SESSION_TYPE=wayland, WAYLAND_DISPLAY=wayland-1)"),
              std::string::npos);
    EXPECT_NE(refusal.error().find("X11 session"), std::string::npos);
    EXPECT_NE(refusal.error().find("TESSIVAR_ALLOW_XWAYLAND=1"), std::string::npos);
    environment.clear();
}

TEST(SessionCheck, ACompositorWithoutTheLayerShellIsNamedAndTheXorgSessionAdvised) {
    environment = {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}};
    const auto unreachable = choose_display_system(lookup, [] { return LayerShell::unknown; });
    ASSERT_FALSE(unreachable);
    EXPECT_EQ(unreachable.error().find("GNOME on Xorg"), std::string::npos);
    const auto refusal = choose_display_system(lookup, [] { return LayerShell::missing; });
    ASSERT_FALSE(refusal);
    EXPECT_NE(refusal.error().find("has no layer shell"), std::string::npos);
    EXPECT_NE(refusal.error().find("\"GNOME on Xorg\" session"), std::string::npos);
    EXPECT_NE(refusal.error().find("TESSIVAR_ALLOW_XWAYLAND=1"), std::string::npos);

    // Asked for Xwayland, or not a Wayland session: the compositor is not asked.
    environment = {{"WAYLAND_DISPLAY", "wayland-0"}, {"TESSIVAR_ALLOW_XWAYLAND", "1"}};
    EXPECT_EQ(choose_display_system(lookup,
                                    [] {
                                        ADD_FAILURE() << "probed";
                                        return LayerShell::missing;
                                    }),
              DisplaySystem::x11);
    environment.clear();
}

}  // namespace
}  // namespace tessivar
