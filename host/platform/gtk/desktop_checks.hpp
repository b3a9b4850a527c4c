#pragma once
// What the desktop lacks that the program needs to be usable: each missing
// piece is said once on stderr at start-up; the program runs on regardless.
#include <gtk/gtk.h>

namespace tessivar::gtk {

// No StatusNotifier watcher on the session bus and no XEmbed system tray on
// `x11_screen` (nullptr under Wayland, where only the watcher shows icons),
// still none tray_host_grace_seconds after the call; the icon itself shows
// whenever one appears.
void report_missing_tray_host(GdkScreen* x11_screen);

// No compositing manager: per-pixel transparency shows as black.
void report_missing_compositor(GdkScreen* screen);

}  // namespace tessivar::gtk
