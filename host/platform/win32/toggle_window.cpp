#include "toggle_window.hpp"

#include "errors.hpp"
#include "host_config.hpp"
#include "toggle_request.hpp"
#include "window_class.hpp"

namespace tessivar::win32 {
namespace {

constexpr wchar_t class_name[] = L"TessivarToggle";
constexpr UINT toggle_message = WM_APP + 1;
// The running copy's answers to it.
constexpr LRESULT toggle_taken = 1;
constexpr LRESULT toggle_not_ready = 2;

}  // namespace

Result<std::unique_ptr<ToggleWindow>> ToggleWindow::create(std::function<bool()> on_toggle) {
    std::unique_ptr<ToggleWindow> toggle(new ToggleWindow());
    toggle->on_toggle_ = std::move(on_toggle);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = class_name;
    TRY(register_window_class(window_class, "toggle window"));
    // Message-only: no broadcast reaches it, and it is found only by its class.
    HWND window = CreateWindowExW(0, class_name, L"Tessivar toggle", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                                  toggle.get());
    if (!window) return std::unexpected(last_error("CreateWindowExW(toggle window)"));
    toggle->window_.reset(window);
    return toggle;
}

LRESULT CALLBACK ToggleWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* toggle = window_owner<ToggleWindow>(window, message, lparam);
    if (message == toggle_message && toggle) {
        return toggle->on_toggle_() ? toggle_taken : toggle_not_ready;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace tessivar::win32

namespace tessivar::platform {

Result<ToggleDelivery> send_toggle_request() {
    // The running copy of this session: a single instance per session, and
    // message-only windows are looked up on the caller's desktop only.
    HWND running = FindWindowExW(HWND_MESSAGE, nullptr, win32::class_name, nullptr);
    if (!running) return ToggleDelivery::no_running_copy;
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(running, win32::toggle_message, 0, 0, SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT,
                             toggle_reply_timeout_ms, &answer))
        return std::unexpected(win32::last_error("SendMessageTimeoutW(toggle)"));
    return answer == DWORD_PTR(win32::toggle_not_ready) ? ToggleDelivery::not_ready : ToggleDelivery::taken;
}

}  // namespace tessivar::platform
