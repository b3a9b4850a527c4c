// Small rules of the shell: the shell-open pattern, shortcut texts, the
// cursor text and the tray events.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <tuple>
#include <vector>

#include "commands.hpp"
#include "exit_path.hpp"
#include "hotkey.hpp"
#include "shell_open.hpp"
#include "tray.hpp"

namespace tessivar {

namespace {

// Sets the process's character-class locale for one test and restores it.
class ScopedCtypeLocale {
public:
    explicit ScopedCtypeLocale(const char* name) : previous_(std::setlocale(LC_CTYPE, nullptr)) {
        std::setlocale(LC_CTYPE, name);
    }
    ~ScopedCtypeLocale() { std::setlocale(LC_CTYPE, previous_.c_str()); }

private:
    std::string previous_;
};

TEST(ShellOpenPattern, AdmitsTheFourSchemesFollowedByAWordCharacterAndMore) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"https://a.", true},
        {"http://example.org", true},
        {"mailto:ab", true},
        {"tel:12", true},
        {"https://é.", true},
        {"https://", false},
        {"https://a", false},
        {"mailto:a", false},
        {"https://-a", false},
        {"file:///etc/passwd", false},
        {"ftp://host/file", false},
        {"HTTPS://a.b", false},
        {" https://a.b", false},
        {"https://a\n", false},
        {"https://a\nb", false},
        {"javascript:alert(1)", false},
        {"tel:\xD9\xA3x", true},           // ARABIC-INDIC DIGIT THREE
        {"mailto:\xE6\x97\xA5x", true},    // a CJK letter
        {"https://\xE2\x82\xAC.", false},  // EURO SIGN: a symbol, not a word character
        {"https://\xC3\xA9", false},       // nothing after the word character
        {"https://\xC0\xA1.", false},      // an overlong "!"
        {"https://\xED\xA0\x80.", false},  // a surrogate
        {"https://a\xFF", false},          // the second character is no character
    };
    // The process locale changes nothing: neither "C", which knows no letter
    // above ASCII, nor a UTF-8 one.
    for (const char* locale : {"C", "C.UTF-8"}) {
        const ScopedCtypeLocale scoped(locale);
        for (const auto& [address, admitted] : cases)
            EXPECT_EQ(shell_open_allowed(address), admitted) << locale << " " << testing::PrintToString(address);
    }
}

TEST(Shortcuts, ReadModifiersAndOneKeyInAnyCase) {
    const std::vector<std::pair<std::string, Hotkey>> cases{
        {"Ctrl+Alt+A", {modifier_control | modifier_alt, Key::a}},
        {"shift + ctrl + a", {modifier_shift | modifier_control, Key::a}},
        {"Super+F12", {modifier_super, Key::f12}},
        {"Alt+f1", {modifier_alt, Key::f1}},
        {"F09", {modifier_none, Key::f9}},
        {"Ctrl+F24", {modifier_control, Key::f24}},
        {"Alt+pageup", {modifier_alt, Key::page_up}},
        {"CmdOrCtrl+Delete", {modifier_control, Key::delete_key}},
        {"7", {modifier_none, Key::digit_7}},
        {"Shift+z", {modifier_shift, Key::z}},
    };
    for (const auto& [text, hotkey] : cases) EXPECT_EQ(parse_hotkey(text), hotkey) << text;
}

TEST(Shortcuts, RefuseWhatIsNoKeyOrMoreThanOne) {
    // "F4294967297" once overflowed a number and read as F1.
    for (std::string text : {"", "Ctrl", "Ctrl+", "A+B", "F0", "F25", "F100", "F001", "Ctrl+F4294967297",
                             "Ctrl+F18446744073709551617", "Ctrl+Hyper", "Ctrl+\xC3\x84", "Ctrl++A", "Fx"})
        EXPECT_FALSE(parse_hotkey(text)) << text;
}

TEST(Shortcuts, NameEveryKeyTheWayTheyAreRead) {
    for (unsigned code = 0; code <= unsigned(Key::right); ++code) {
        const Key key = Key(code);
        SCOPED_TRACE(std::string(key_name(key)));
        EXPECT_EQ(parse_hotkey(key_name(key)), (Hotkey{modifier_none, key}));
    }
    const std::vector<std::tuple<Key, KeyRun, unsigned>> runs{
        {Key::a, KeyRun::letter, 0},      {Key::z, KeyRun::letter, 25},    {Key::digit_0, KeyRun::digit, 0},
        {Key::digit_9, KeyRun::digit, 9}, {Key::f1, KeyRun::function, 0},  {Key::f24, KeyRun::function, 23},
        {Key::space, KeyRun::named, 0},   {Key::right, KeyRun::named, 14},
    };
    for (const auto& [key, run, offset] : runs) {
        EXPECT_EQ(key_run(key), run) << key_name(key);
        EXPECT_EQ(key_offset(key), offset) << key_name(key);
    }
}

TEST(CursorText, IsTwoDecimalIntegersJoinedBySemicolon) {
    EXPECT_EQ(cursor_location_text({1024, 768}), "1024;768");
    EXPECT_EQ(cursor_location_text({-1920, 0}), "-1920;0");
    EXPECT_EQ(cursor_location_text({INT32_MIN, INT32_MAX}), "-2147483648;2147483647");
}

TEST(TrayEvents, OnlyQuitEndsTheProcess) {
    int undone = 0;
    ExitUndo counted = undo_at_exit([&undone] { ++undone; });
    for (const TrayEvent& event :
         {TrayEvent{TrayEvent::Kind::left_click, ""}, TrayEvent{TrayEvent::Kind::right_click, ""},
          TrayEvent{TrayEvent::Kind::double_click, ""}, TrayEvent{TrayEvent::Kind::menu_item_click, "Quit"},
          TrayEvent{TrayEvent::Kind::menu_item_click, "quit "}, TrayEvent{TrayEvent::Kind::left_click, "quit"}}) {
        on_tray_event(event);
    }
    EXPECT_EQ(undone, 0);
    EXPECT_EXIT(
        {
            on_tray_event(TrayEvent{TrayEvent::Kind::menu_item_click, "quit"});
            std::_Exit(3);  // not reached
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tessivar
