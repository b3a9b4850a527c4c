#pragma once
// Linux serves two display systems from one executable: the start-up picks
// the one of the session, and the core's display calls go to it. Until a
// choice is made they go to X11, which is what the probes and tools expect.
#include "display.hpp"

namespace tessivar::platform {

// `services` must outlive every later display call.
void use_display_services(DisplayServices& services);

}  // namespace tessivar::platform
