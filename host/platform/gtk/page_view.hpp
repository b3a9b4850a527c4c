#pragma once
// The lens window's web view: the page's two URL schemes, the message channel
// to the bridge, and events sent back into the page.
#include <gtk/gtk.h>

#include "bridge.hpp"
#include "host_config.hpp"
#include "result.hpp"

namespace tessivar::gtk {

// Creates the web view, registers the schemes and the message handler, and
// starts loading the page entry.
Result<GtkWidget*> create_page_view(const HostConfig& config, Bridge& bridge);

// Runs window.__tessivar__.emit(event) in the page.
void send_to_page(GtkWidget* view, const std::string& event_json);

// "scheme://host[:port]" of `uri`, or "" when it has none.
std::string origin_of(const char* uri);

}  // namespace tessivar::gtk
