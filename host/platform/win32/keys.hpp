#pragma once
#include <windows.h>

#include "hotkey.hpp"

namespace tessivar::win32 {

struct NativeHotkey {
    UINT modifiers;  // MOD_* flags
    UINT virtual_key;
};

// The RegisterHotKey form of a hotkey, without key repeat.
NativeHotkey native_hotkey(const Hotkey& hotkey);

}  // namespace tessivar::win32
