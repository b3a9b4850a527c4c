#pragma once
// Asks the session's Wayland compositor, through its registry, whether it
// offers the layer shell; before any toolkit connects to it.
#include "session_check.hpp"

namespace tessivar::wayland {

// Unknown when no Wayland display can be reached.
LayerShell probe_layer_shell();

}  // namespace tessivar::wayland
