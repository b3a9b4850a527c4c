#include "backing_store_renewal.hpp"

#include <memory>
#include <string>

namespace tessivar::gtk {
namespace {

constexpr const char* observer_world = "tessivar-backing-store";
constexpr const char* loss_channel = "contentLoss";

// Style changes are left out: the page changes inline styles every frame
// while the lens follows the cursor, and renewing costs two whole repaints.
std::string loss_observer() {
    return std::string(R"js(
new MutationObserver((records) => {
  if (records.some((record) => record.type === 'attributes' || record.removedNodes.length > 0))
    window.webkit.messageHandlers[')js") +
           loss_channel + R"js('].postMessage(0);
}).observe(document, {subtree: true, childList: true, attributes: true, attributeFilter: ['class']});
)js";
}

using UserScriptPtr = std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)>;

void on_content_loss(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer view) {
    renew_backing_store(GTK_WIDGET(view));
}

}  // namespace

void renew_backing_store(GtkWidget* view) {
    GtkAllocation allocation{};
    gtk_widget_get_allocation(view, &allocation);
    if (allocation.height < 2) return;
    GtkAllocation shorter = allocation;
    shorter.height -= 1;
    gtk_widget_size_allocate(view, &shorter);
    // The container gives the view its own size back at the next layout.
    gtk_widget_queue_resize(view);
}

Result<void> renew_backing_store_on_content_loss(WebKitWebView* view, WebKitUserContentManager* content) {
    const std::string signal = std::string("script-message-received::") + loss_channel;
    g_signal_connect_object(content, signal.c_str(), G_CALLBACK(on_content_loss), view, GConnectFlags(0));
    if (!webkit_user_content_manager_register_script_message_handler_in_world(content, loss_channel, observer_world))
        return fail("the web view's repaint channel could not be registered");
    const UserScriptPtr script{
        webkit_user_script_new_for_world(loss_observer().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, observer_world, nullptr, nullptr),
        webkit_user_script_unref};
    webkit_user_content_manager_add_script(content, script.get());
    return {};
}

}  // namespace tessivar::gtk
