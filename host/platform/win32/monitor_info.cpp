#include "monitor_info.hpp"

#include "dpi.hpp"
#include "text.hpp"

namespace tessivar::win32 {

std::optional<MonitorInfo> describe_monitor(HMONITOR monitor) {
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

}  // namespace tessivar::win32
