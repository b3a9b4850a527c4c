#pragma once
// The tray icon: a StatusNotifierItem through Ayatana AppIndicator, which
// falls back to an XEmbed tray icon when no StatusNotifier watcher runs.
#include <memory>
#include <string>
#include <utility>

#include "exit_path.hpp"
#include "host_config.hpp"
#include "result.hpp"

namespace tessivar::gtk {

// The icon with its one-item menu; clicks go to on_tray_event. There is one
// per process; every ending takes it and its file away (exit_path.hpp), as
// does dropping it.
class TrayIndicator {
public:
    static Result<std::unique_ptr<TrayIndicator>> add(const HostConfig& config);
    // Without a StatusNotifier host the indicator falls back to GTK's status
    // icon, an X11 tray icon: on Wayland it only fails, loudly. Before add().
    static void without_status_icon_fallback();
    TrayIndicator(const TrayIndicator&) = delete;
    TrayIndicator& operator=(const TrayIndicator&) = delete;

private:
    TrayIndicator(ExitUndo files, ExitUndo indicator) : files_(std::move(files)), indicator_(std::move(indicator)) {}
    // Dropped in reverse: the indicator leaves the tray, then its file goes.
    ExitUndo files_;
    ExitUndo indicator_;
};

}  // namespace tessivar::gtk
