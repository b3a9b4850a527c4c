#pragma once
// Without compositing, WebKitGTK keeps the page's pixels in a backing store
// and blends every repaint over it, so a region of the transparent page that
// becomes transparent keeps its old pixels on screen. A store of another size
// starts empty; these make the web view take a new one when content may have
// gone.
#include <webkit2/webkit2.h>

#include "result.hpp"

namespace tessivar::gtk {

// Lays the view out once at one unit less in height, then at its own size
// again: each size gets a store of its own, painted whole from the page.
void renew_backing_store(GtkWidget* view);

// Renews the view's store whenever the shown document may have lost painted
// content: an element's classes changed or an element was removed. An
// observer in a script world of its own, out of the page's reach, reports it.
Result<void> renew_backing_store_on_content_loss(WebKitWebView* view, WebKitUserContentManager* content);

}  // namespace tessivar::gtk
