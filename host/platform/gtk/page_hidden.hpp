#pragma once
// What the web view needs when its window hides, on every display system.
#include <gtk/gtk.h>

namespace tessivar::gtk {

// Called before the window holding `view` hides: the view would show its
// last picture again when the window maps, and the page empties it before
// hiding, which only a fresh backing store keeps; and the next showing loads
// a fresh picture, so WebKit's copies of the earlier ones go now.
void page_hidden(GtkWidget* view);

}  // namespace tessivar::gtk
