#include "keys.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace tessivar::win32 {
namespace {

constexpr std::array<std::pair<std::string_view, UINT>, 15> named_keys{{
    {"Space", VK_SPACE},
    {"Enter", VK_RETURN},
    {"Escape", VK_ESCAPE},
    {"Tab", VK_TAB},
    {"Backspace", VK_BACK},
    {"Delete", VK_DELETE},
    {"Insert", VK_INSERT},
    {"Home", VK_HOME},
    {"End", VK_END},
    {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},
    {"Up", VK_UP},
    {"Down", VK_DOWN},
    {"Left", VK_LEFT},
    {"Right", VK_RIGHT},
}};

Result<UINT> virtual_key(std::string_view key) {
    // Letters and digits share their virtual-key codes with ASCII.
    if (key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9')))
        return static_cast<UINT>(key[0]);
    for (const auto& [name, code] : named_keys)
        if (name == key) return code;
    if (key.size() >= 2 && key[0] == 'F') {
        UINT number = 0;
        for (char c : key.substr(1)) number = number * 10 + static_cast<UINT>(c - '0');
        if (number >= 1 && number <= 24) return VK_F1 + number - 1;
    }
    return fail("no virtual key for " + std::string(key));
}

}  // namespace

Result<NativeHotkey> native_hotkey(const Hotkey& hotkey) {
    auto key = virtual_key(hotkey.key);
    if (!key) return std::unexpected(key.error());
    UINT modifiers = MOD_NOREPEAT;
    if (hotkey.modifiers & modifier_shift) modifiers |= MOD_SHIFT;
    if (hotkey.modifiers & modifier_control) modifiers |= MOD_CONTROL;
    if (hotkey.modifiers & modifier_alt) modifiers |= MOD_ALT;
    if (hotkey.modifiers & modifier_super) modifiers |= MOD_WIN;
    return NativeHotkey{modifiers, *key};
}

}  // namespace tessivar::win32
