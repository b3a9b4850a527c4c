#include "win32_hotkeys.hpp"

#include <algorithm>

#include "dead_ends.hpp"
#include "errors.hpp"
#include "keys.hpp"

namespace tessivar::win32 {

Win32Hotkeys::Win32Hotkeys(EventLoop& loop) : loop_(loop) {
    loop_.on_hotkey([this](uint32_t id) { pressed(id); });
}

Win32Hotkeys::~Win32Hotkeys() {
    loop_.on_hotkey(nullptr);
    for (uint32_t id : grabbed_) UnregisterHotKey(loop_.window(), static_cast<int>(id));
}

Result<void> Win32Hotkeys::grab(uint32_t id, const Hotkey& hotkey) {
    const NativeHotkey native = native_hotkey(hotkey);
    if (!RegisterHotKey(loop_.window(), static_cast<int>(id), native.modifiers, native.virtual_key)) {
        const DWORD code = GetLastError();
        if (code != ERROR_HOTKEY_ALREADY_REGISTERED) return std::unexpected(system_error("RegisterHotKey", code));
        // The registration stands without the system's hotkey: "tessivar
        // --toggle", bound to another key, still reaches the page's handler.
        report_dead_end(DeadEnd::hotkey_held, hotkey);
        return {};
    }
    grabbed_.push_back(id);
    return {};
}

void Win32Hotkeys::release(uint32_t id) {
    UnregisterHotKey(loop_.window(), static_cast<int>(id));
    std::erase(grabbed_, id);
}

void Win32Hotkeys::pressed(uint32_t id) {
    // Receiving the hotkey gives this process the right to take the
    // foreground; it is carried on to the window the page shows next, after
    // the capture, when the right may already have lapsed.
    AllowSetForegroundWindow(GetCurrentProcessId());
    if (handler_) handler_(id);
}

}  // namespace tessivar::win32
