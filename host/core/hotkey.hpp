#pragma once
// Shortcut texts such as "Ctrl+Alt+A": modifier names and one key, joined by
// "+", read once into modifiers and a key code that each backend maps to its
// own codes.
#include <array>
#include <cstddef>
#include <cstdint>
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

// Letters, digits and function keys are runs in order, so a backend maps each
// run by its offset from the first (key_offset); the named keys one by one.
enum class Key : uint8_t {
    // clang-format off
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    digit_0, digit_1, digit_2, digit_3, digit_4, digit_5, digit_6, digit_7, digit_8, digit_9,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24,
    space, enter, escape, tab, backspace, delete_key, insert, home, end, page_up, page_down, up, down, left, right,
    // clang-format on
};

inline constexpr size_t named_key_count = size_t(Key::right) - size_t(Key::space) + 1;

enum class KeyRun { letter, digit, function, named };

// Which run `key` belongs to.
constexpr KeyRun key_run(Key key) {
    if (key < Key::digit_0) return KeyRun::letter;
    if (key < Key::f1) return KeyRun::digit;
    if (key < Key::space) return KeyRun::function;
    return KeyRun::named;
}

// The offset of `key` from its run's first key (Key::a, Key::digit_0,
// Key::f1, Key::space).
constexpr unsigned key_offset(Key key) {
    constexpr Key firsts[] = {Key::a, Key::digit_0, Key::f1, Key::space};
    return unsigned(key) - unsigned(firsts[size_t(key_run(key))]);
}

// A backend's key codes: its code of Key::a, Key::digit_0 and Key::f1, each
// run being consecutive codes, and its code of each named key in Key order.
template <class Code>
struct KeyCodes {
    Code letter_a;
    Code digit_0;
    Code f1;
    std::array<Code, named_key_count> named;
};

// The backend's code of `key`.
template <class Code>
constexpr Code native_key(Key key, const KeyCodes<Code>& codes) {
    const unsigned offset = key_offset(key);
    switch (key_run(key)) {
        case KeyRun::letter:
            return Code(codes.letter_a + offset);
        case KeyRun::digit:
            return Code(codes.digit_0 + offset);
        case KeyRun::function:
            return Code(codes.f1 + offset);
        case KeyRun::named:
            break;
    }
    return codes.named[offset];
}

// "A", "7", "F12", "PageUp": the name a shortcut text uses for the key.
std::string_view key_name(Key key);

struct Hotkey {
    uint32_t modifiers = modifier_none;
    Key key = Key::a;

    bool operator==(const Hotkey&) const = default;
};

// Reads a shortcut text; modifier and key names are case-insensitive, function
// keys are "F" and one or two digits, F1 to F24.
Result<Hotkey> parse_hotkey(std::string_view text);

}  // namespace tessivar
