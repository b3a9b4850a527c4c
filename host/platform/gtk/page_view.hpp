#pragma once
// The lens window's web view: the page's two URL schemes, the message channel
// to the bridge, and events sent back into the page.
#include <gtk/gtk.h>

#include "bridge.hpp"
#include "host_config.hpp"
#include "result.hpp"

namespace tessivar::gtk {

// Sets the environment the web engine reads: before any thread exists (GTK
// and GDBus start some), since setenv is not safe beside a getenv of another.
void set_web_engine_environment();

// Creates the web view, registers the schemes and the message handler, hands
// the bridge its way of running page scripts, and starts loading the page
// entry. The view lives as long as the window that will hold it.
Result<GtkWidget*> create_page_view(const HostConfig& config, Bridge& bridge);

}  // namespace tessivar::gtk
