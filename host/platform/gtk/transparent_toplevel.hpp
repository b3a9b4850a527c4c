#pragma once
// The lens and the Wayland pointer catchers are per-pixel transparent
// toplevels: an RGBA visual and no background of their own, each frame
// starting clear for the web view (or nothing) to paint over.
#include <gtk/gtk.h>

namespace tessivar::gtk {

// A new toplevel, hidden; lives, like every GTK toplevel, until the process ends.
GtkWindow* transparent_toplevel();

// Puts the web view in `window` and gives it the keyboard focus.
void set_content(GtkWindow* window, GtkWidget* web_view);

// Lets pointer events pass through the realized `window` to what lies below
// it, or takes them again.
void set_input_passes_through(GtkWindow* window, bool passes);

}  // namespace tessivar::gtk
