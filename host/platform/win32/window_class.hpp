#pragma once
// What every window of the program does alike: its class registered once,
// and the object it was created for found again in its procedure.
#include <windows.h>

#include <string_view>

#include "result.hpp"

namespace tessivar::win32 {

// A class already registered by an earlier window of this process is fine.
Result<void> register_window_class(const WNDCLASSEXW& window_class, std::string_view what);

// CreateWindowExW's last parameter, kept from WM_NCCREATE on; null for the
// few messages a window gets before it.
void* window_owner_pointer(HWND window, UINT message, LPARAM lparam);

template <class Owner>
Owner* window_owner(HWND window, UINT message, LPARAM lparam) {
    return static_cast<Owner*>(window_owner_pointer(window, message, lparam));
}

}  // namespace tessivar::win32
