#include "keys.hpp"

#include <array>

namespace tessivar::win32 {
namespace {

// In the order of the named keys of Key, from Key::space.
constexpr std::array<UINT, 15> named_keys{VK_SPACE,  VK_RETURN, VK_ESCAPE, VK_TAB,  VK_BACK,
                                          VK_DELETE, VK_INSERT, VK_HOME,   VK_END,  VK_PRIOR,
                                          VK_NEXT,   VK_UP,     VK_DOWN,   VK_LEFT, VK_RIGHT};

UINT virtual_key(Key key) {
    const unsigned offset = key_offset(key);
    switch (key_run(key)) {
        case KeyRun::letter:  // letters and digits share their codes with ASCII
            return 'A' + offset;
        case KeyRun::digit:
            return '0' + offset;
        case KeyRun::function:
            return VK_F1 + offset;
        case KeyRun::named:
            break;
    }
    return named_keys[offset];
}

}  // namespace

NativeHotkey native_hotkey(const Hotkey& hotkey) {
    UINT modifiers = MOD_NOREPEAT;
    if (hotkey.modifiers & modifier_shift) modifiers |= MOD_SHIFT;
    if (hotkey.modifiers & modifier_control) modifiers |= MOD_CONTROL;
    if (hotkey.modifiers & modifier_alt) modifiers |= MOD_ALT;
    if (hotkey.modifiers & modifier_super) modifiers |= MOD_WIN;
    return NativeHotkey{modifiers, virtual_key(hotkey.key)};
}

}  // namespace tessivar::win32
