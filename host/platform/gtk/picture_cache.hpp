#pragma once
// WebKit's memory cache keeps the pictures a page no longer shows, the files
// as loaded, up to a quarter of its capacity: every fresh screenshot URL adds
// one until that is full, about 24 MB that a hidden lens never uses again.
#include <gtk/gtk.h>

namespace tessivar::gtk {

// Empties the web view's memory cache. A picture the page still shows stays
// with the page until it changes; the ones nobody shows are freed now.
void forget_unshown_pictures(GtkWidget* view);

}  // namespace tessivar::gtk
