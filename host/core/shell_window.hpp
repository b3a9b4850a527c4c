#pragma once
// The lens window as a shell's page services drive it: one interface that
// every display system's lens window implements, so the forwarding from the
// platform interface is written once (windowed_shell.hpp).
#include <optional>

#include "result.hpp"
#include "shell_platform.hpp"

namespace tessivar {

class ShellWindow {
public:
    virtual ~ShellWindow() = default;

    virtual Result<void> show() = 0;
    virtual Result<void> hide() = 0;
    virtual Result<void> set_size(PhysicalSize size) = 0;
    virtual Result<void> set_position(PhysicalPoint outer_position) = 0;
    virtual Result<void> set_ignore_cursor_events(bool ignore) = 0;
    // Device pixels per CSS pixel of the page where the window is.
    virtual double scale_factor() const = 0;
    virtual WindowPlacement placement() const = 0;
    virtual WindowState state() const = 0;
    // The monitor holding the window, also while hidden.
    virtual std::optional<MonitorInfo> current_monitor() const = 0;
};

}  // namespace tessivar
