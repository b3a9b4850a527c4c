#pragma once
// The process's one Xlib connection, X errors as values, and the RandR 1.5
// monitor list that fixes the monitor order.
#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display.hpp"
#include "result.hpp"

namespace tessivar::x11 {

// Opened on first use (XOpenDisplay(nullptr)) and kept until the process ends.
Result<Display*> connection();

// Routes X errors of `display` into a value instead of Xlib's default
// handler, which ends the process. Not nestable; restores the previous handler.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the server to answer every request sent so far; then the
    // first error since the trap was set, if any.
    Result<void> check();

private:
    Display* display_;
    XErrorHandler previous_;
};

struct Monitor {
    std::string name;
    int32_t x = 0;  // root-window coordinates
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool primary = false;
};

struct RootSize {
    unsigned width = 0;
    unsigned height = 0;
};

// The size of the root window: the whole screen, every monitor included.
Result<RootSize> root_size(Display* display);

// The active monitors in server order. A server without RandR 1.5 gets one
// monitor covering the root window.
Result<std::vector<Monitor>> monitors(Display* display);

// Root-window coordinates of the virtual screen's origin: the primary
// monitor's top-left corner (else the first monitor's). Callers that place
// windows in root coordinates add it to screen points.
ScreenPoint virtual_screen_origin(const std::vector<Monitor>& monitors);

}  // namespace tessivar::x11
