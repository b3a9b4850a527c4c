#pragma once
// Per-monitor DPI awareness, looked up at run time: the newest calls exist
// only on recent systems.
#include <windows.h>

#include <string>

namespace tessivar::win32 {

// Which call made the process per-monitor aware, or why none did. Never
// fatal: a refused request leaves the process as the system set it up.
struct DpiOutcome {
    bool aware = false;
    std::string how;
};

// Tries per-monitor V2, then V1, then the older shcore call.
DpiOutcome make_process_per_monitor_aware();

// The monitor's effective DPI (96 when the system cannot tell).
unsigned monitor_dpi(HMONITOR monitor);

// Runs the current thread per-monitor aware for one scope, so that monitor
// rectangles and screen DCs are in device pixels whatever the process is.
class PerMonitorThreadScope {
public:
    PerMonitorThreadScope();
    ~PerMonitorThreadScope();
    PerMonitorThreadScope(const PerMonitorThreadScope&) = delete;
    PerMonitorThreadScope& operator=(const PerMonitorThreadScope&) = delete;

private:
    void* previous_ = nullptr;
};

}  // namespace tessivar::win32
