#pragma once
// The lens window, made from WindowDefinition: a borderless, per-pixel
// transparent, topmost popup that has a taskbar button and starts hidden.
#include <windows.h>

#include <functional>
#include <memory>

#include "handles.hpp"
#include "host_config.hpp"
#include "icons.hpp"
#include "result.hpp"

namespace tessivar::win32 {

class LensWindow {
public:
    // Creates the window hidden, sized in logical pixels for the monitor it
    // lands on, and centred on that monitor's full rectangle.
    static Result<std::unique_ptr<LensWindow>> create(const WindowDefinition& definition, const IconImage& small_icon);

    HWND handle() const { return window_.get(); }

    // The client area changed size (the web view follows it).
    void on_resized(std::function<void()> handler) { resized_ = std::move(handler); }
    // The window became the active one (the web view takes the keyboard focus).
    void on_activated(std::function<void()> handler) { activated_ = std::move(handler); }

private:
    LensWindow() = default;
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    IconHandle small_icon_;
    WindowHandle window_;
    std::function<void()> resized_;
    std::function<void()> activated_;
};

// The window's position for a monitor: centred on its full rectangle, with
// integer division.
POINT centred_on(const RECT& monitor, int width, int height);

}  // namespace tessivar::win32
