#pragma once
// What the desktop lacks that the program needs to be usable: each missing
// piece is said once on stderr at start-up; the program runs on regardless.
#include <gtk/gtk.h>

namespace tessivar::x11 {

// No StatusNotifier watcher on the session bus and no XEmbed system tray,
// still none a few seconds after the call (gtk::report_missing_tray_host_later).
void report_missing_tray_host(GdkScreen* screen);

// No compositing manager: per-pixel transparency shows as black.
void report_missing_compositor(GdkScreen* screen);

}  // namespace tessivar::x11
