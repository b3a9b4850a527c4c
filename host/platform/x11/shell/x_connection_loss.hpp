#pragma once
// A lost X server ends the program at once, saying so.

namespace tessivar::x11 {

// Replaces GDK's own handler of a broken X connection (call after GTK has
// opened its display): the message goes to stderr, the tray icon's files are
// removed, and the process ends with status 1.
void end_on_x_connection_loss();

}  // namespace tessivar::x11
