#pragma once
// The tray icon: a StatusNotifierItem through Ayatana AppIndicator, which
// falls back to an XEmbed tray icon when no StatusNotifier watcher runs.
#include <string>

#include "host_config.hpp"
#include "result.hpp"

namespace tessivar::gtk {

// Adds the icon with its one-item menu; clicks go to on_tray_event.
Result<void> add_tray_icon(const HostConfig& config);

// Removes the icon's file and its private directory; touches neither X nor
// D-Bus, so it is safe when the display is gone.
void remove_tray_icon_files() noexcept;

}  // namespace tessivar::gtk
