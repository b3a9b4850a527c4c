#include "hotkey.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace tessivar {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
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

constexpr std::array<std::string_view, 15> named_keys{"Space",    "Enter",  "Escape", "Tab",  "Backspace",
                                                      "Delete",   "Insert", "Home",   "End",  "PageUp",
                                                      "PageDown", "Up",     "Down",   "Left", "Right"};

Result<std::string> key_name(std::string_view part) {
    if (part.size() == 1 && std::isalnum(static_cast<unsigned char>(part[0])))
        return std::string(1, char(std::toupper(static_cast<unsigned char>(part[0]))));
    const std::string wanted = lower(part);
    for (std::string_view name : named_keys)
        if (lower(name) == wanted) return std::string(name);
    if (wanted.size() >= 2 && wanted[0] == 'f') {
        int number = 0;
        for (char c : wanted.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return fail("unknown key: " + std::string(part));
            number = number * 10 + (c - '0');
        }
        if (number >= 1 && number <= 24) return "F" + std::to_string(number);
    }
    return fail("unknown key: " + std::string(part));
}

}  // namespace

Result<Hotkey> parse_hotkey(std::string_view text) {
    Hotkey hotkey;
    bool have_key = false;
    while (true) {
        const size_t plus = text.find('+');
        const std::string_view part = trim(text.substr(0, plus));
        if (part.empty()) return fail("invalid shortcut: empty part");
        const auto modifier =
            std::ranges::find(modifier_names, lower(part), &std::pair<std::string_view, Modifier>::first);
        if (modifier != modifier_names.end()) {
            hotkey.modifiers |= modifier->second;
        } else {
            if (have_key) return fail("invalid shortcut: more than one key");
            auto key = key_name(part);
            if (!key) return std::unexpected(key.error());
            hotkey.key = std::move(*key);
            have_key = true;
        }
        if (plus == std::string_view::npos) break;
        text.remove_prefix(plus + 1);
    }
    if (!have_key) return fail("invalid shortcut: no key");
    return hotkey;
}

}  // namespace tessivar
