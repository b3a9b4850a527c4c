#include "event_loop.hpp"

#include <string>

#include "errors.hpp"
#include "log_file.hpp"
#include "window_class.hpp"

namespace tessivar::win32 {
namespace {

constexpr wchar_t class_name[] = L"TessivarEvents";

}  // namespace

Result<std::unique_ptr<EventLoop>> EventLoop::create() {
    std::unique_ptr<EventLoop> loop(new EventLoop());
    loop->dpi_ = make_process_per_monitor_aware();
    log_line((loop->dpi_.aware ? "DPI awareness: " : "not per-monitor DPI aware: ") + loop->dpi_.how);

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = class_name;
    TRY(register_window_class(window_class, "event window"));
    // A hidden top-level window rather than a message-only one: only
    // top-level windows hear the TaskbarCreated broadcast.
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, class_name, L"Tessivar events", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, instance, loop.get());
    if (!window) return std::unexpected(last_error("CreateWindowExW(event window)"));
    loop->window_.reset(window);
    loop->taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
    return loop;
}

Error EventLoop::run() {
    MSG message{};
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
        if (got == -1) return last_error("GetMessageW");
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return Error{"the event loop ended with status " + std::to_string(message.wParam)};
}

LRESULT CALLBACK EventLoop::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* loop = window_owner<EventLoop>(window, message, lparam);
    if (loop) {
        if (message == tray_message && loop->tray_handler_) {
            loop->tray_handler_(wparam, lparam);
            return 0;
        }
        if (message == WM_HOTKEY && loop->hotkey_handler_) {
            loop->hotkey_handler_(static_cast<uint32_t>(wparam));
            return 0;
        }
        if (message == loop->taskbar_created_ && loop->taskbar_created_ != 0 && loop->taskbar_handler_) {
            loop->taskbar_handler_();
            return 0;
        }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace tessivar::win32
