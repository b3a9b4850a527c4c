#pragma once
#include "host_config.hpp"
#include "result.hpp"

namespace tessivar::platform {

// Builds the shell from `config` — event loop, tray icon, the hidden lens
// window and its web view — and runs the event loop. Returns only when the
// shell could not be built; the process otherwise ends inside the loop.
Result<void> run_shell(const HostConfig& config);

}  // namespace tessivar::platform
