#include "win32_shell.hpp"

#include <shellapi.h>

#include <algorithm>

#include "dead_ends.hpp"
#include "dpi.hpp"
#include "errors.hpp"
#include "keys.hpp"
#include "text.hpp"

namespace tessivar::win32 {
namespace {

std::optional<MonitorInfo> describe(HMONITOR monitor) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
    const RECT& r = info.rcMonitor;
    return MonitorInfo{utf8_lossy(info.szDevice),
                       {r.left, r.top},
                       {static_cast<uint32_t>(r.right - r.left), static_cast<uint32_t>(r.bottom - r.top)},
                       monitor_dpi(monitor) / double(USER_DEFAULT_SCREEN_DPI),
                       (info.dwFlags & MONITORINFOF_PRIMARY) != 0};
}

BOOL CALLBACK collect(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    if (auto info = describe(monitor)) reinterpret_cast<std::vector<MonitorInfo>*>(list)->push_back(std::move(*info));
    return TRUE;
}

PhysicalSize size_of(const RECT& r) {
    return {static_cast<uint32_t>(std::max<LONG>(0, r.right - r.left)),
            static_cast<uint32_t>(std::max<LONG>(0, r.bottom - r.top))};
}

}  // namespace

Win32Shell::~Win32Shell() {
    for (uint32_t id : hotkeys_) UnregisterHotKey(loop_.window(), static_cast<int>(id));
}

double Win32Shell::scale_factor() {
    return monitor_dpi(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTONEAREST)) / double(USER_DEFAULT_SCREEN_DPI);
}

WindowPlacement Win32Shell::placement() {
    POINT client_origin{0, 0};
    ClientToScreen(hwnd(), &client_origin);
    RECT client{};
    GetClientRect(hwnd(), &client);
    RECT outer{};
    GetWindowRect(hwnd(), &outer);
    return {.inner_position = {client_origin.x, client_origin.y},
            .outer_position = {outer.left, outer.top},
            .inner_size = size_of(client),
            .outer_size = size_of(outer)};
}

WindowState Win32Shell::state() {
    // The window never enters a fullscreen mode.
    return {.visible = IsWindowVisible(hwnd()) != FALSE,
            .minimized = IsIconic(hwnd()) != FALSE,
            .maximized = IsZoomed(hwnd()) != FALSE,
            .fullscreen = false};
}

Theme Win32Shell::theme() {
    DWORD light = 1;
    DWORD size = sizeof light;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS)
        return Theme::light;  // systems without the setting only have the light theme
    return light ? Theme::light : Theme::dark;
}

Result<void> Win32Shell::show() {
    ShowWindow(hwnd(), SW_SHOW);
    SetForegroundWindow(hwnd());  // showing the lens gives it the keyboard focus
    return {};
}

Result<void> Win32Shell::hide() {
    ShowWindow(hwnd(), SW_HIDE);
    return {};
}

Result<void> Win32Shell::set_size(PhysicalSize size) {
    RECT r{0, 0, static_cast<LONG>(size.width), static_cast<LONG>(size.height)};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_EXSTYLE)));
    if (!SetWindowPos(hwnd(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
        return std::unexpected(last_error("SetWindowPos"));
    return {};
}

Result<void> Win32Shell::set_position(PhysicalPoint position) {
    if (!SetWindowPos(hwnd(), nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE))
        return std::unexpected(last_error("SetWindowPos"));
    return {};
}

Result<void> Win32Shell::set_ignore_cursor_events(bool ignore) {
    // Mouse input passes through a layered window that is also transparent. A
    // layered window shows nothing until its attributes are set; full opacity
    // keeps the content's own alpha.
    LONG_PTR style = GetWindowLongPtrW(hwnd(), GWL_EXSTYLE);
    const LONG_PTR pass_through = WS_EX_TRANSPARENT | WS_EX_LAYERED;
    style = ignore ? (style | pass_through) : (style & ~pass_through);
    SetLastError(ERROR_SUCCESS);
    if (!SetWindowLongPtrW(hwnd(), GWL_EXSTYLE, style) && GetLastError() != ERROR_SUCCESS)
        return std::unexpected(last_error("SetWindowLongPtrW"));
    if (ignore && !SetLayeredWindowAttributes(hwnd(), 0, 255, LWA_ALPHA))
        return std::unexpected(last_error("SetLayeredWindowAttributes"));
    return {};
}

std::optional<MonitorInfo> Win32Shell::current_monitor() {
    return describe(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTONEAREST));
}

std::vector<MonitorInfo> Win32Shell::monitors() {
    std::vector<MonitorInfo> monitors;
    EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

Result<void> Win32Shell::register_hotkey(uint32_t id, const Hotkey& hotkey) {
    const NativeHotkey native = native_hotkey(hotkey);
    if (!RegisterHotKey(loop_.window(), static_cast<int>(id), native.modifiers, native.virtual_key)) {
        const DWORD code = GetLastError();
        if (code != ERROR_HOTKEY_ALREADY_REGISTERED) return std::unexpected(system_error("RegisterHotKey", code));
        // The registration stands without the system's hotkey: "tessivar
        // --toggle", bound to another key, still reaches the page's handler.
        report_dead_end(DeadEnd::hotkey_held, hotkey);
        return {};
    }
    hotkeys_.push_back(id);
    return {};
}

void Win32Shell::unregister_hotkey(uint32_t id) {
    UnregisterHotKey(loop_.window(), static_cast<int>(id));
    std::erase(hotkeys_, id);
}

Result<void> Win32Shell::open_url(const std::string& address) {
    const std::wstring target = wide_from_utf8(address);
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success with a value above 32.
    if (result <= 32) return std::unexpected(system_error("ShellExecuteW", static_cast<uint32_t>(result)));
    return {};
}

std::string Win32Shell::shell_version() { return std::string("win32 ") + std::string(HostConfig{}.version); }

}  // namespace tessivar::win32
