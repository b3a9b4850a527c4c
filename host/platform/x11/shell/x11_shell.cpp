#include "x11_shell.hpp"

#include "monitors.hpp"

namespace tessivar::x11 {

std::vector<MonitorInfo> X11Shell::monitors() { return describe_monitors(monitor_layout()); }

}  // namespace tessivar::x11
