#pragma once
// The tray icon: a StatusNotifierItem through Ayatana AppIndicator, which
// falls back to an XEmbed tray icon when no StatusNotifier watcher runs.
#include <functional>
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

// Says once that no tray host runs when neither a StatusNotifier watcher nor,
// where given, `other_host` (the X11 shell's XEmbed tray) is there
// tray_host_grace_seconds after the call: at login the panel often starts
// after the programs the session starts. The icon shows whenever one appears.
void report_missing_tray_host_later(std::function<bool()> other_host = {});

}  // namespace tessivar::gtk
