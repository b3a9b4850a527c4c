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
#include "shell_window.hpp"

namespace tessivar::win32 {

// What the window holds (the web view), told of what happens to the window.
struct WindowContent {
    std::function<void()> fit;                      // the client area changed size
    std::function<void()> focus;                    // the window has the keyboard focus: pass it on
    std::function<void(bool visible)> set_visible;  // before the window shows, after it hides
};

class LensWindow final : public ShellWindow {
public:
    // Creates the window hidden, sized in logical pixels for the monitor it
    // lands on, and centred on that monitor's full rectangle.
    static Result<std::unique_ptr<LensWindow>> create(const WindowDefinition& definition, const IconImage& small_icon);

    HWND handle() const { return window_.get(); }

    // Puts the content in: from now on it follows the window's size,
    // visibility and focus.
    void set_content(WindowContent content);

    Result<void> show() override;
    Result<void> hide() override;
    Result<void> set_size(PhysicalSize size) override;
    Result<void> set_position(PhysicalPoint outer_position) override;
    Result<void> set_ignore_cursor_events(bool ignore) override;
    WindowPlacement placement() const override;
    WindowState state() const override;
    double scale_factor() const override;
    std::optional<MonitorInfo> current_monitor() const override;

    // Runs `task` from the message loop, once the message being handled is done.
    void defer(std::function<void()> task);

private:
    LensWindow() = default;
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    IconHandle small_icon_;
    WindowHandle window_;
    WindowContent content_;
};

// The window's position for a monitor: centred on its full rectangle, with
// integer division.
POINT centred_on(const RECT& monitor, int width, int height);

}  // namespace tessivar::win32
