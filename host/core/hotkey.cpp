#include "hotkey.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace tessivar {
namespace {

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return lower_ascii(x) == lower_ascii(y); });
}

std::string_view trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

constexpr std::array<std::pair<std::string_view, Modifier>, 11> modifier_names{{
    {"ctrl", modifier_control},
    {"control", modifier_control},
    {"alt", modifier_alt},
    {"option", modifier_alt},
    {"shift", modifier_shift},
    {"super", modifier_super},
    {"meta", modifier_super},
    {"cmd", modifier_super},
    {"command", modifier_super},
    {"commandorcontrol", modifier_control},
    {"cmdorctrl", modifier_control},
}};

// In the order of the named keys of Key, from Key::space.
constexpr std::array<std::string_view, named_key_count> named_keys{"Space",    "Enter",  "Escape", "Tab",  "Backspace",
                                                                   "Delete",   "Insert", "Home",   "End",  "PageUp",
                                                                   "PageDown", "Up",     "Down",   "Left", "Right"};
constexpr std::array<std::string_view, 24> function_keys{"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                                         "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                                         "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view digits = "0123456789";

Key key_at(Key first, size_t offset) { return Key(size_t(first) + offset); }

Result<Key> key_of(std::string_view part) {
    if (part.size() == 1) {
        const char upper = part[0] >= 'a' && part[0] <= 'z' ? char(part[0] - 'a' + 'A') : part[0];
        if (const size_t at = letters.find(upper); at != std::string_view::npos) return key_at(Key::a, at);
        if (const size_t at = digits.find(upper); at != std::string_view::npos) return key_at(Key::digit_0, at);
    }
    for (size_t i = 0; i < named_keys.size(); ++i)
        if (equal_ignoring_case(part, named_keys[i])) return key_at(Key::space, i);
    // "F" and one or two digits: a longer number is no key, whatever its value.
    const std::string_view number = part.substr(1);
    if ((part[0] == 'F' || part[0] == 'f') && !number.empty() && number.size() <= 2 &&
        std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; })) {
        const size_t value =
            number.size() == 1 ? size_t(number[0] - '0') : size_t((number[0] - '0') * 10 + number[1] - '0');
        if (value >= 1 && value <= function_keys.size()) return key_at(Key::f1, value - 1);
    }
    return fail("unknown key: " + std::string(part));
}

}  // namespace

std::string_view key_name(Key key) {
    const unsigned offset = key_offset(key);
    switch (key_run(key)) {
        case KeyRun::letter:
            return letters.substr(offset, 1);
        case KeyRun::digit:
            return digits.substr(offset, 1);
        case KeyRun::function:
            return function_keys[offset];
        case KeyRun::named:
            break;
    }
    return named_keys[offset];
}

Result<Hotkey> parse_hotkey(std::string_view text) {
    Hotkey hotkey;
    bool have_key = false;
    while (true) {
        const size_t plus = text.find('+');
        const std::string_view part = trim(text.substr(0, plus));
        if (part.empty()) return fail("invalid shortcut: empty part");
        const auto modifier = std::ranges::find_if(
            modifier_names, [&](const auto& entry) { return equal_ignoring_case(part, entry.first); });
        if (modifier != modifier_names.end()) {
            hotkey.modifiers |= modifier->second;
        } else {
            if (have_key) return fail("invalid shortcut: more than one key");
            hotkey.key = TRY(key_of(part));
            have_key = true;
        }
        if (plus == std::string_view::npos) break;
        text.remove_prefix(plus + 1);
    }
    if (!have_key) return fail("invalid shortcut: no key");
    return hotkey;
}

}  // namespace tessivar
