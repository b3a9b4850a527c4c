#include "sway_bindings.hpp"

#include <gtest/gtest.h>

namespace tessivar::wayland {
namespace {

TEST(SwayBindings, EveryKindOfKeyGetsTheNameSwayKnowsItBy) {
    const std::pair<const char*, const char*> cases[] = {
        {"Ctrl+Alt+A", "ctrl+alt+a"},
        {"Shift+Super+Z", "shift+mod4+z"},
        {"Alt+Shift+Ctrl+7", "ctrl+alt+shift+7"},
        {"Ctrl+F1", "ctrl+F1"},
        {"F24", "F24"},
        {"Ctrl+Space", "ctrl+space"},
        {"Alt+Enter", "alt+Return"},
        {"Ctrl+PageUp", "ctrl+Prior"},
        {"Ctrl+PageDown", "ctrl+Next"},
        {"Ctrl+Right", "ctrl+Right"},
    };
    for (const auto& [text, name] : cases) {
        const auto hotkey = parse_hotkey(text);
        ASSERT_TRUE(hotkey) << text;
        EXPECT_EQ(sway_key_combination(*hotkey), name) << text;
    }
}

TEST(SwayBindings, OutsideSwayNothingIsBoundAndNothingFails) {
    SwayBindings bindings("");
    EXPECT_TRUE(bindings.grab(1, *parse_hotkey("Ctrl+Alt+A")));
    bindings.release(1);
}

TEST(SwayBindings, ASwaySocketThatIsNotThereIsAFailure) {
    SwayBindings bindings("/nonexistent/sway-ipc.sock");
    const auto bound = bindings.grab(1, *parse_hotkey("Ctrl+Alt+A"));
    ASSERT_FALSE(bound);
    EXPECT_NE(bound.error().description.find("cannot reach sway"), std::string::npos);
}

}  // namespace
}  // namespace tessivar::wayland
