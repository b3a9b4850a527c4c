#pragma once
// The shell's event loop: the main thread's message loop and one hidden
// window that receives tray callbacks, hotkeys and taskbar restarts.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "dpi.hpp"
#include "handles.hpp"
#include "result.hpp"

namespace tessivar::win32 {

class EventLoop {
public:
    // Creating the loop makes the process per-monitor DPI aware first.
    static Result<std::unique_ptr<EventLoop>> create();

    HWND window() const { return window_.get(); }
    const DpiOutcome& dpi() const { return dpi_; }

    // The tray's callback message, delivered with its wParam and lParam.
    void on_tray_message(std::function<void(WPARAM, LPARAM)> handler) { tray_handler_ = std::move(handler); }
    // Explorer restarted: tray icons must be added again.
    void on_taskbar_created(std::function<void()> handler) { taskbar_handler_ = std::move(handler); }
    void on_hotkey(std::function<void(uint32_t)> handler) { hotkey_handler_ = std::move(handler); }

    static constexpr UINT tray_message = WM_APP + 1;

    // Dispatches messages. The program ends from inside the loop; it returns
    // only when a WM_QUIT stops it (test drivers) or the message queue fails.
    Error run();

private:
    EventLoop() = default;
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    WindowHandle window_;
    DpiOutcome dpi_;
    UINT taskbar_created_ = 0;
    std::function<void(WPARAM, LPARAM)> tray_handler_;
    std::function<void()> taskbar_handler_;
    std::function<void(uint32_t)> hotkey_handler_;
};

}  // namespace tessivar::win32
