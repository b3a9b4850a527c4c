#pragma once
// Both ends of "tessivar --toggle" on Windows: the running copy's message-only
// window, found by its class, and the message that asks it to act as if its
// toggle hotkey was pressed.
#include <windows.h>

#include <functional>
#include <memory>

#include "handles.hpp"
#include "result.hpp"

namespace tessivar::win32 {

class ToggleWindow {
public:
    // `on_toggle` runs on the main thread, once per request; false when the
    // request cannot be acted on yet.
    static Result<std::unique_ptr<ToggleWindow>> create(std::function<bool()> on_toggle);

private:
    ToggleWindow() = default;
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    WindowHandle window_;
    std::function<bool()> on_toggle_;
};

}  // namespace tessivar::win32
