// Small rules of the shell: the shell-open pattern, shortcut texts, the
// cursor text and the tray events.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "commands.hpp"
#include "hotkey.hpp"
#include "shell_open.hpp"
#include "tray.hpp"

namespace tessivar {

namespace {
int tray_icons_removed = 0;
}  // namespace

// The GTK shell takes its icons off the tray here; the test counts the calls.
void platform::remove_tray_icons() noexcept { ++tray_icons_removed; }

namespace {

TEST(ShellOpenPattern, AdmitsTheFourSchemesFollowedByAWordCharacterAndMore) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const std::vector<std::pair<std::string, bool>> cases{
        {"https://a.", true},       {"http://example.org", true},
        {"mailto:ab", true},        {"tel:12", true},
        {"https://é.", true},       {"https://", false},
        {"https://a", false},       {"mailto:a", false},
        {"https://-a", false},      {"file:///etc/passwd", false},
        {"ftp://host/file", false}, {"HTTPS://a.b", false},
        {" https://a.b", false},    {"https://a\n", false},
        {"https://a\nb", false},    {"javascript:alert(1)", false},
    };
    for (const auto& [address, admitted] : cases) EXPECT_EQ(shell_open_allowed(address), admitted) << address;
}

TEST(Shortcuts, ReadModifiersAndOneKeyInAnyCase) {
    const std::vector<std::pair<std::string, Hotkey>> cases{
        {"Ctrl+Alt+A", {modifier_control | modifier_alt, "A"}},
        {"shift + ctrl + a", {modifier_shift | modifier_control, "A"}},
        {"Super+F12", {modifier_super, "F12"}},
        {"Alt+pageup", {modifier_alt, "PageUp"}},
        {"7", {modifier_none, "7"}},
    };
    for (const auto& [text, hotkey] : cases) EXPECT_EQ(parse_hotkey(text), hotkey) << text;
    for (std::string text : {"", "Ctrl", "Ctrl+", "A+B", "F25", "Ctrl+Hyper"}) EXPECT_FALSE(parse_hotkey(text)) << text;
}

TEST(CursorText, IsTwoDecimalIntegersJoinedBySemicolon) {
    EXPECT_EQ(cursor_location_text({1024, 768}), "1024;768");
    EXPECT_EQ(cursor_location_text({-1920, 0}), "-1920;0");
    EXPECT_EQ(cursor_location_text({INT32_MIN, INT32_MAX}), "-2147483648;2147483647");
}

TEST(TrayEvents, OnlyQuitEndsTheProcess) {
    for (const TrayEvent& event :
         {TrayEvent{TrayEvent::Kind::left_click, ""}, TrayEvent{TrayEvent::Kind::right_click, ""},
          TrayEvent{TrayEvent::Kind::double_click, ""}, TrayEvent{TrayEvent::Kind::menu_item_click, "Quit"},
          TrayEvent{TrayEvent::Kind::menu_item_click, "quit "}, TrayEvent{TrayEvent::Kind::left_click, "quit"}}) {
        on_tray_event(event);
    }
    EXPECT_EQ(tray_icons_removed, 0);
    EXPECT_EXIT(
        {
            on_tray_event(TrayEvent{TrayEvent::Kind::menu_item_click, "quit"});
            std::_Exit(3);  // not reached
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tessivar
