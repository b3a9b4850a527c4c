#include "lens_window.hpp"

#include <dwmapi.h>

#include <algorithm>

#include "dpi.hpp"
#include "errors.hpp"
#include "icon.hpp"
#include "log_file.hpp"
#include "monitor_info.hpp"
#include "text.hpp"
#include "window_class.hpp"

namespace tessivar::win32 {
namespace {

constexpr wchar_t class_name[] = L"TessivarLens";
constexpr int application_icon_id = 1;         // the icon group in the resources
constexpr UINT deferred_message = WM_APP + 2;  // lParam: a heap std::function<void()> to run and free

PhysicalSize size_of(const RECT& r) {
    return {static_cast<uint32_t>(std::max<LONG>(0, r.right - r.left)),
            static_cast<uint32_t>(std::max<LONG>(0, r.bottom - r.top))};
}

DWORD window_style(const WindowDefinition& definition) {
    DWORD style = WS_CLIPCHILDREN;
    style |= definition.decorations ? WS_OVERLAPPEDWINDOW : WS_POPUP;
    if (!definition.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
    return style;
}

DWORD window_ex_style(const WindowDefinition& definition) {
    DWORD style = 0;
    if (definition.always_on_top) style |= WS_EX_TOPMOST;
    style |= definition.skip_taskbar ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
    return style;
}

// Per-pixel transparency that a hosted WebView2 can draw into: the desktop
// composes the client area with its alpha (blur-behind over an empty region,
// so nothing is blurred). A layered window would not show the browser's own
// composition surface.
Result<void> compose_with_alpha(HWND window) {
    RegionHandle nothing(CreateRectRgn(0, 0, -1, -1));
    DWM_BLURBEHIND blur{};
    blur.dwFlags = DWM_BB_ENABLE | DWM_BB_BLURREGION;
    blur.fEnable = TRUE;
    blur.hRgnBlur = nothing.get();
    const HRESULT result = DwmEnableBlurBehindWindow(window, &blur);
    if (FAILED(result)) return std::unexpected(hresult_error("DwmEnableBlurBehindWindow", result));
    return {};
}

}  // namespace

POINT centred_on(const RECT& monitor, int width, int height) {
    return {monitor.left + (monitor.right - monitor.left - width) / 2,
            monitor.top + (monitor.bottom - monitor.top - height) / 2};
}

Result<std::unique_ptr<LensWindow>> LensWindow::create(const WindowDefinition& definition,
                                                       const IconImage& small_icon) {
    std::unique_ptr<LensWindow> lens(new LensWindow());
    lens->small_icon_ = TRY(icon_from_image(small_icon));

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hIcon = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(application_icon_id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    window_class.hIconSm = lens->small_icon_.get();
    window_class.lpszClassName = class_name;
    // No background brush: the window has no background of its own.
    TRY(register_window_class(window_class, "lens window"));

    const std::wstring title = wide_from_utf8(definition.title);
    HWND window =
        CreateWindowExW(window_ex_style(definition), class_name, title.c_str(), window_style(definition), 0, 0,
                        definition.initial_width, definition.initial_height, nullptr, nullptr, instance, lens.get());
    if (!window) return std::unexpected(last_error("CreateWindowExW(lens window)"));
    lens->window_.reset(window);

    // Without the desktop's composition (Wine has none) the lens still works;
    // only its rounded corners show the window's black instead of the desktop.
    if (definition.transparent) (void)compose_with_alpha(window);

    const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return std::unexpected(last_error("GetMonitorInfoW"));
    const int dpi = static_cast<int>(monitor_dpi(monitor));
    const int width = MulDiv(definition.initial_width, dpi, USER_DEFAULT_SCREEN_DPI);
    const int height = MulDiv(definition.initial_height, dpi, USER_DEFAULT_SCREEN_DPI);
    const POINT origin = centred_on(info.rcMonitor, width, height);
    if (!SetWindowPos(window, nullptr, origin.x, origin.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE))
        return std::unexpected(last_error("SetWindowPos"));
    return lens;
}

void LensWindow::set_content(WindowContent content) {
    content_ = std::move(content);
    if (content_.fit) content_.fit();
    if (content_.set_visible) content_.set_visible(IsWindowVisible(handle()) != FALSE);
}

Result<void> LensWindow::show() {
    // The content paints before the window maps, so the first frame shown is current.
    if (content_.set_visible) content_.set_visible(true);
    ShowWindow(handle(), SW_SHOW);
    // Showing the lens gives it the keyboard focus, if Windows lets this
    // process take the foreground; a refusal leaves the keys with another program.
    if (!SetForegroundWindow(handle()) || GetForegroundWindow() != handle())
        log_line("the lens window was shown but Windows refused it the foreground: keys stay with another program");
    return {};
}

Result<void> LensWindow::hide() {
    ShowWindow(handle(), SW_HIDE);
    if (content_.set_visible) content_.set_visible(false);
    return {};
}

Result<void> LensWindow::set_size(PhysicalSize size) {
    RECT r{0, 0, static_cast<LONG>(size.width), static_cast<LONG>(size.height)};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(handle(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(handle(), GWL_EXSTYLE)));
    if (!SetWindowPos(handle(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
        return std::unexpected(last_error("SetWindowPos"));
    return {};
}

Result<void> LensWindow::set_position(PhysicalPoint position) {
    if (!SetWindowPos(handle(), nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE))
        return std::unexpected(last_error("SetWindowPos"));
    return {};
}

Result<void> LensWindow::set_ignore_cursor_events(bool ignore) {
    // Mouse input passes through a layered window that is also transparent. A
    // layered window shows nothing until its attributes are set; full opacity
    // keeps the content's own alpha.
    LONG_PTR style = GetWindowLongPtrW(handle(), GWL_EXSTYLE);
    const LONG_PTR pass_through = WS_EX_TRANSPARENT | WS_EX_LAYERED;
    style = ignore ? (style | pass_through) : (style & ~pass_through);
    SetLastError(ERROR_SUCCESS);
    if (!SetWindowLongPtrW(handle(), GWL_EXSTYLE, style) && GetLastError() != ERROR_SUCCESS)
        return std::unexpected(last_error("SetWindowLongPtrW"));
    if (ignore && !SetLayeredWindowAttributes(handle(), 0, 255, LWA_ALPHA))
        return std::unexpected(last_error("SetLayeredWindowAttributes"));
    return {};
}

WindowPlacement LensWindow::placement() const {
    POINT client_origin{0, 0};
    ClientToScreen(handle(), &client_origin);
    RECT client{};
    GetClientRect(handle(), &client);
    RECT outer{};
    GetWindowRect(handle(), &outer);
    return {.inner_position = {client_origin.x, client_origin.y},
            .outer_position = {outer.left, outer.top},
            .inner_size = size_of(client),
            .outer_size = size_of(outer)};
}

WindowState LensWindow::state() const {
    // The window never enters a fullscreen mode.
    return {.visible = IsWindowVisible(handle()) != FALSE,
            .minimized = IsIconic(handle()) != FALSE,
            .maximized = IsZoomed(handle()) != FALSE,
            .fullscreen = false};
}

double LensWindow::scale_factor() const {
    return monitor_dpi(MonitorFromWindow(handle(), MONITOR_DEFAULTTONEAREST)) / double(USER_DEFAULT_SCREEN_DPI);
}

std::optional<MonitorInfo> LensWindow::current_monitor() const {
    return describe_monitor(MonitorFromWindow(handle(), MONITOR_DEFAULTTONEAREST));
}

void LensWindow::defer(std::function<void()> task) {
    auto* held = new std::function<void()>(std::move(task));
    if (!PostMessageW(handle(), deferred_message, 0, reinterpret_cast<LPARAM>(held))) {
        // A full queue: run it now rather than lose it.
        (*held)();
        delete held;
    }
}

LRESULT CALLBACK LensWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* lens = window_owner<LensWindow>(window, message, lparam);
    switch (message) {
        case WM_SIZE:
            if (lens && lens->content_.fit) lens->content_.fit();
            return 0;
        case WM_ACTIVATE: {
            // The default sets the focus to this window itself; the browser
            // takes it from there, not before.
            const LRESULT result = DefWindowProcW(window, message, wparam, lparam);
            if (lens && lens->content_.focus && LOWORD(wparam) != WA_INACTIVE) lens->content_.focus();
            return result;
        }
        case WM_SETFOCUS:
            if (lens && lens->content_.focus) lens->content_.focus();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // nothing to erase: what the content leaves clear shows the desktop
        case WM_DPICHANGED: {
            const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        default:
            if (message == deferred_message) {
                const std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
                (*task)();
                return 0;
            }
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace tessivar::win32
