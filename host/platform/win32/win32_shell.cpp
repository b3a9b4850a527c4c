#include "win32_shell.hpp"

#include <shellapi.h>

#include <vector>

#include "errors.hpp"
#include "monitor_info.hpp"
#include "text.hpp"

namespace tessivar::win32 {
namespace {

BOOL CALLBACK collect(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    if (auto info = describe_monitor(monitor))
        reinterpret_cast<std::vector<MonitorInfo>*>(list)->push_back(std::move(*info));
    return TRUE;
}

}  // namespace

Theme Win32Shell::theme() {
    DWORD light = 1;
    DWORD size = sizeof light;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS)
        return Theme::light;  // systems without the setting only have the light theme
    return light ? Theme::light : Theme::dark;
}

std::vector<MonitorInfo> Win32Shell::monitors() {
    std::vector<MonitorInfo> monitors;
    EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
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
