#include "picture_cache.hpp"

#include <webkit2/webkit2.h>

namespace tessivar::gtk {

void forget_unshown_pictures(GtkWidget* view) {
    if (!WEBKIT_IS_WEB_VIEW(view)) return;
    WebKitWebsiteDataManager* data = webkit_web_view_get_website_data_manager(WEBKIT_WEB_VIEW(view));
    webkit_website_data_manager_clear(data, WEBKIT_WEBSITE_DATA_MEMORY_CACHE, 0, nullptr, nullptr, nullptr);
}

}  // namespace tessivar::gtk
