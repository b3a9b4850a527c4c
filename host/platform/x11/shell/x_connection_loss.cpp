#include "x_connection_loss.hpp"

#include <X11/Xlib.h>

#include <cstdio>

#include "exit_path.hpp"

namespace tessivar::x11 {
namespace {

constexpr int lost_display_status = 1;

// Xlib ends the process if this returns, so it never does. Nothing here may
// touch X again: the undos that need the display are dropped (the tray item
// leaves the session bus with the process).
int on_connection_lost(Display* display) {
    std::fprintf(stderr, "lost the connection to the X server %s; ending\n", display ? DisplayString(display) : "");
    exit_without_display(lost_display_status);
}

}  // namespace

void end_on_x_connection_loss() { XSetIOErrorHandler(on_connection_lost); }

}  // namespace tessivar::x11
