#include "page_hidden.hpp"

#include "backing_store_renewal.hpp"
#include "picture_cache.hpp"

namespace tessivar::gtk {

void page_hidden(GtkWidget* view) {
    if (gtk_widget_get_mapped(view)) renew_backing_store(view);
    forget_unshown_pictures(view);
}

}  // namespace tessivar::gtk
