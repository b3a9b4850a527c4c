#include "dead_ends.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessivar {
namespace {

TEST(DeadEnds, HotkeyTextListsModifiersInAFixedOrder) {
    EXPECT_EQ(hotkey_text({modifier_control | modifier_alt, Key::a}), "Ctrl+Alt+A");
    EXPECT_EQ(hotkey_text({modifier_shift | modifier_control, Key::a}), "Ctrl+Shift+A");
    EXPECT_EQ(hotkey_text({modifier_super | modifier_alt | modifier_shift | modifier_control, Key::f12}),
              "Ctrl+Alt+Shift+Super+F12");
    EXPECT_EQ(hotkey_text({modifier_none, Key::space}), "Space");
}

TEST(DeadEnds, EachMessageSaysWhatIsMissingAndWhatFollows) {
    const std::string held = dead_end_message(DeadEnd::hotkey_held, {modifier_control | modifier_alt, Key::a});
    EXPECT_NE(held.find("Ctrl+Alt+A"), std::string::npos);
    EXPECT_NE(held.find("held by another program"), std::string::npos);
    EXPECT_NE(held.find("cannot be opened"), std::string::npos);
    EXPECT_NE(held.find("\"tessivar --toggle\""), std::string::npos);
    const std::string tray = dead_end_message(DeadEnd::no_tray_host);
    EXPECT_NE(tray.find("no tray host"), std::string::npos);
    EXPECT_NE(tray.find("SIGTERM"), std::string::npos);
    EXPECT_NE(tray.find("Ctrl+C"), std::string::npos);
    const std::string compositor = dead_end_message(DeadEnd::no_compositor);
    EXPECT_NE(compositor.find("no compositing manager"), std::string::npos);
    EXPECT_NE(compositor.find("black"), std::string::npos);
    const std::string toggle = dead_end_message(DeadEnd::toggle_unreachable);
    EXPECT_NE(toggle.find("org.tessivar.lens"), std::string::npos);
    EXPECT_NE(toggle.find("\"tessivar --toggle\" cannot reach this copy"), std::string::npos);
    const std::string no_hotkeys = dead_end_message(DeadEnd::no_desktop_hotkeys);
    EXPECT_NE(no_hotkeys.find("lets no program take a global hotkey"), std::string::npos);
    EXPECT_NE(no_hotkeys.find("\"tessivar --toggle\""), std::string::npos);
}

TEST(DeadEnds, EachIsWrittenOncePerRun) {
    testing::internal::CaptureStderr();
    report_dead_end(DeadEnd::no_compositor);
    report_dead_end(DeadEnd::hotkey_held, {modifier_control | modifier_alt, Key::a});
    report_dead_end(DeadEnd::no_compositor);
    report_dead_end(DeadEnd::hotkey_held, {modifier_control | modifier_alt, Key::a});
    report_dead_end(DeadEnd::hotkey_held, {modifier_control | modifier_alt, Key::b});
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, dead_end_message(DeadEnd::no_compositor) + "\n" +
                           dead_end_message(DeadEnd::hotkey_held, {modifier_control | modifier_alt, Key::a}) + "\n" +
                           dead_end_message(DeadEnd::hotkey_held, {modifier_control | modifier_alt, Key::b}) + "\n");
}

}  // namespace
}  // namespace tessivar
