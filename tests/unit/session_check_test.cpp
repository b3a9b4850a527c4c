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

struct SessionCase {
    std::map<std::string, std::string> variables;
    bool refused;
};

TEST(SessionCheck, RefusesAWaylandSessionUnlessXwaylandIsAskedFor) {
    const SessionCase cases[] = {
        {{}, false},
        {{{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, false},
        {{{"XDG_SESSION_TYPE", "tty"}}, false},
        {{{"XDG_SESSION_TYPE", "wayland"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", "x11"}}, false},
        {{{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, true},
        {{{"XDG_SESSION_TYPE", "wayland"}, {"TESSIVAR_ALLOW_XWAYLAND", "1"}}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"TESSIVAR_ALLOW_XWAYLAND", "1"}}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"TESSIVAR_ALLOW_XWAYLAND", "0"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"TESSIVAR_ALLOW_XWAYLAND", "yes"}}, true},
    };
    for (const SessionCase& c : cases) {
        environment = c.variables;
        const auto refusal = wayland_session_refusal(lookup);
        std::string shown;
        for (const auto& [name, value] : c.variables) shown += name + "=" + value + " ";
        EXPECT_EQ(refusal.has_value(), c.refused) << shown;
    }
    environment.clear();
}

TEST(SessionCheck, TheRefusalNamesTheSessionWhatIsNeededAndTheWayOut) {
    environment = {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-1"}};
    const auto refusal = wayland_session_refusal(lookup);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("Wayland session (XDG_SESSION_TYPE=wayland, WAYLAND_DISPLAY=wayland-1)"),
              std::string::npos);
    EXPECT_NE(refusal->find("X11 session"), std::string::npos);
    EXPECT_NE(refusal->find("TESSIVAR_ALLOW_XWAYLAND=1"), std::string::npos);
    environment.clear();
}

TEST(SessionCheck, ACompositorWithoutTheLayerShellIsNamedAndTheXorgSessionAdvised) {
    environment = {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}};
    for (const LayerShellProbe probe :
         {LayerShellProbe{[] { return LayerShell::unknown; }}, LayerShellProbe{[] { return LayerShell::offered; }}}) {
        const auto refusal = wayland_session_refusal(lookup, probe);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->find("GNOME on Xorg"), std::string::npos);
    }
    const auto refusal = wayland_session_refusal(lookup, [] { return LayerShell::missing; });
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("has no layer shell"), std::string::npos);
    EXPECT_NE(refusal->find("\"GNOME on Xorg\" session"), std::string::npos);
    EXPECT_NE(refusal->find("TESSIVAR_ALLOW_XWAYLAND=1"), std::string::npos);

    // Asked for Xwayland, or not a Wayland session: the compositor is not asked.
    environment = {{"WAYLAND_DISPLAY", "wayland-0"}, {"TESSIVAR_ALLOW_XWAYLAND", "1"}};
    EXPECT_FALSE(wayland_session_refusal(lookup, [] {
        ADD_FAILURE() << "probed";
        return LayerShell::missing;
    }));
    environment.clear();
}

}  // namespace
}  // namespace tessivar
