#pragma once
// A monitor as the page sees it: its device name, full rectangle, scale and
// whether it is the primary one.
#include <windows.h>

#include <optional>

#include "shell_platform.hpp"

namespace tessivar::win32 {

std::optional<MonitorInfo> describe_monitor(HMONITOR monitor);

}  // namespace tessivar::win32
