#include "win32_shell.hpp"

#include <shellapi.h>

#include <vector>

#include "dpi.hpp"
#include "errors.hpp"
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

}  // namespace

double Win32Shell::scale_factor() { return window_.scale_factor(); }
WindowPlacement Win32Shell::placement() { return window_.placement(); }
WindowState Win32Shell::state() { return window_.state(); }

Theme Win32Shell::theme() {
    DWORD light = 1;
    DWORD size = sizeof light;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS)
        return Theme::light;  // systems without the setting only have the light theme
    return light ? Theme::light : Theme::dark;
}

Result<void> Win32Shell::show() { return window_.show(); }
Result<void> Win32Shell::hide() { return window_.hide(); }
Result<void> Win32Shell::set_size(PhysicalSize size) { return window_.set_size(size); }
Result<void> Win32Shell::set_position(PhysicalPoint position) { return window_.set_position(position); }
Result<void> Win32Shell::set_ignore_cursor_events(bool ignore) { return window_.set_ignore_cursor_events(ignore); }

std::optional<MonitorInfo> Win32Shell::current_monitor() {
    return describe(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTONEAREST));
}

std::vector<MonitorInfo> Win32Shell::monitors() {
    std::vector<MonitorInfo> monitors;
    EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

Result<void> Win32Shell::register_hotkey(uint32_t id, const Hotkey& hotkey) { return hotkeys_.grab(id, hotkey); }
void Win32Shell::unregister_hotkey(uint32_t id) { hotkeys_.release(id); }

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
