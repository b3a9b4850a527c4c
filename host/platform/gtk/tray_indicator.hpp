#pragma once
// The tray icon: a StatusNotifierItem through Ayatana AppIndicator, which
// falls back to an XEmbed tray icon when no StatusNotifier watcher runs.
#include <functional>
#include <memory>
#include <string>

#include "host_config.hpp"
#include "result.hpp"

namespace tessivar::gtk {

// The icon with its one-item menu; clicks go to on_tray_event. There is one
// per process: exit_application and fatal endings remove it without an owner
// at hand, through platform::remove_tray_icons.
class TrayIndicator {
public:
    static Result<std::unique_ptr<TrayIndicator>> add(const HostConfig& config);
    // Without a StatusNotifier host the indicator falls back to GTK's status
    // icon, an X11 tray icon: on Wayland it only fails, loudly. Before add().
    static void without_status_icon_fallback();
    ~TrayIndicator();
    TrayIndicator(const TrayIndicator&) = delete;
    TrayIndicator& operator=(const TrayIndicator&) = delete;

private:
    TrayIndicator() = default;
};

// Says once that no tray host runs when neither a StatusNotifier watcher nor,
// where given, `other_host` (the X11 shell's XEmbed tray) is there
// tray_host_grace_seconds after the call: at login the panel often starts
// after the programs the session starts. The icon shows whenever one appears.
void report_missing_tray_host_later(std::function<bool()> other_host = {});

// Something else the process's ending undoes with the tray icon, on "Quit",
// an ending signal or a fatal failure, none of which unwinds the stack. One
// hook; a later call replaces it.
void also_undo_at_exit(void (*undo)() noexcept);

// Removes the icon's file and its private directory; touches neither X nor
// D-Bus, so it is safe when the display is gone.
void remove_tray_icon_files() noexcept;

}  // namespace tessivar::gtk
