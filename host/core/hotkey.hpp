#pragma once
// Shortcut texts such as "Ctrl+Alt+A": modifier names and one key, joined by "+".
#include <cstdint>
#include <string>
#include <string_view>

#include "result.hpp"

namespace tessivar {

enum Modifier : uint32_t {
    modifier_none = 0,
    modifier_shift = 1,
    modifier_control = 2,
    modifier_alt = 4,
    modifier_super = 8,
};

struct Hotkey {
    uint32_t modifiers = modifier_none;
    // The key as a platform-neutral name: "A".."Z", "0".."9", "F1".."F24",
    // "Space", "Enter", "Escape", "Tab", "Backspace", "Delete", "Insert",
    // "Home", "End", "PageUp", "PageDown", "Up", "Down", "Left", "Right".
    std::string key;

    bool operator==(const Hotkey&) const = default;
};

// Reads a shortcut text; modifier and key names are case-insensitive.
Result<Hotkey> parse_hotkey(std::string_view text);

}  // namespace tessivar
