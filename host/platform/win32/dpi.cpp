#include "dpi.hpp"

#include "errors.hpp"
#include "handles.hpp"

namespace tessivar::win32 {
namespace {

// Values from the system headers, which mingw's may not declare yet.
const auto per_monitor_v1 = reinterpret_cast<DPI_AWARENESS_CONTEXT>(-3);
const auto per_monitor_v2 = reinterpret_cast<DPI_AWARENESS_CONTEXT>(-4);
constexpr int process_per_monitor_dpi_aware = 2;
constexpr int monitor_dpi_effective = 0;

using SetProcessContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
using SetThreadContext = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
using SetProcessAwareness = HRESULT(WINAPI*)(int);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using GetThreadContext = DPI_AWARENESS_CONTEXT(WINAPI*)();
using AwarenessOfContext = int(WINAPI*)(DPI_AWARENESS_CONTEXT);
constexpr int awareness_per_monitor = 2;

// Whether the process already is per-monitor aware, as the system set it up
// (Wine, for one, starts every process per-monitor aware and refuses a change).
bool already_per_monitor() {
    auto thread_context = system_function<GetThreadContext>(L"user32.dll", "GetThreadDpiAwarenessContext");
    auto awareness = system_function<AwarenessOfContext>(L"user32.dll", "GetAwarenessFromDpiAwarenessContext");
    return thread_context && awareness && awareness(thread_context()) == awareness_per_monitor;
}

}  // namespace

DpiOutcome make_process_per_monitor_aware() {
    std::string refusals;
    if (auto set_context = system_function<SetProcessContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
        if (set_context(per_monitor_v2)) return {true, "per-monitor v2"};
        refusals += last_error("SetProcessDpiAwarenessContext(per-monitor v2)").description + "; ";
        if (set_context(per_monitor_v1)) return {true, "per-monitor v1"};
        refusals += last_error("SetProcessDpiAwarenessContext(per-monitor v1)").description + "; ";
    }
    if (auto set_awareness = system_function<SetProcessAwareness>(L"shcore.dll", "SetProcessDpiAwareness")) {
        const HRESULT result = set_awareness(process_per_monitor_dpi_aware);
        if (SUCCEEDED(result)) return {true, "per-monitor (shcore)"};
        refusals += hresult_error("SetProcessDpiAwareness", result).description;
    }
    if (already_per_monitor()) return {true, "already per-monitor (" + refusals + ")"};
    return {false, refusals.empty() ? "no per-monitor awareness on this system" : refusals};
}

unsigned monitor_dpi(HMONITOR monitor) {
    static const auto get_dpi = system_function<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
    UINT x = 0, y = 0;
    if (get_dpi && SUCCEEDED(get_dpi(monitor, monitor_dpi_effective, &x, &y)) && x > 0) return x;
    WindowDc screen(nullptr);
    const int dpi = screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
    return dpi > 0 ? static_cast<unsigned>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

PerMonitorThreadScope::PerMonitorThreadScope() {
    static const auto set_thread = system_function<SetThreadContext>(L"user32.dll", "SetThreadDpiAwarenessContext");
    if (!set_thread) return;
    previous_ = set_thread(per_monitor_v2);
    if (!previous_) previous_ = set_thread(per_monitor_v1);
}

PerMonitorThreadScope::~PerMonitorThreadScope() {
    static const auto set_thread = system_function<SetThreadContext>(L"user32.dll", "SetThreadDpiAwarenessContext");
    if (set_thread && previous_) set_thread(static_cast<DPI_AWARENESS_CONTEXT>(previous_));
}

}  // namespace tessivar::win32
