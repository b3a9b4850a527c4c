#pragma once
// The assembled shell, for the entry point and for test drivers that need to
// reach into the web view.
#include <gtk/gtk.h>

#include "bridge.hpp"
#include "host_config.hpp"
#include "lens_window.hpp"
#include "result.hpp"

namespace tessivar::gtk {

struct ShellParts {
    LensWindow* window;
    Bridge* bridge;
    GtkWidget* view;
};

// Event loop, tray icon, the hidden lens window and its web view, which starts
// loading the page. The parts live until the process ends.
Result<ShellParts> build_shell(const HostConfig& config);

}  // namespace tessivar::gtk
