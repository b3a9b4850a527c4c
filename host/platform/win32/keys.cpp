#include "keys.hpp"

namespace tessivar::win32 {
namespace {

// Letters and digits share their codes with ASCII.
constexpr KeyCodes<UINT> virtual_keys{
    .letter_a = 'A',
    .digit_0 = '0',
    .f1 = VK_F1,
    .named = {VK_SPACE, VK_RETURN, VK_ESCAPE, VK_TAB, VK_BACK, VK_DELETE, VK_INSERT, VK_HOME, VK_END, VK_PRIOR, VK_NEXT,
              VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT},
};

}  // namespace

NativeHotkey native_hotkey(const Hotkey& hotkey) {
    UINT modifiers = MOD_NOREPEAT;
    if (hotkey.modifiers & modifier_shift) modifiers |= MOD_SHIFT;
    if (hotkey.modifiers & modifier_control) modifiers |= MOD_CONTROL;
    if (hotkey.modifiers & modifier_alt) modifiers |= MOD_ALT;
    if (hotkey.modifiers & modifier_super) modifiers |= MOD_WIN;
    return NativeHotkey{modifiers, native_key(hotkey.key, virtual_keys)};
}

}  // namespace tessivar::win32
