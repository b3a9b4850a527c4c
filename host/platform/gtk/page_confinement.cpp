#include "page_confinement.hpp"

#include <string>
#include <utility>

#include "url_path.hpp"

namespace tessivar::gtk {
namespace {

constexpr const char* shown_origin_key = "tessivar-shown-origin";

template <class T>
void delete_data(gpointer data, GClosure*) {
    delete static_cast<T*>(data);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer page_origin) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && url_path_of(uri, *static_cast<const std::string*>(page_origin))) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    const char* uri = webkit_web_view_get_uri(view);
    const std::string origin(origin_of(uri ? uri : ""));
    g_object_set_data_full(G_OBJECT(view), shown_origin_key, g_strdup(origin.c_str()), g_free);
}

const char* termination_text(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return "crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "ran out of memory";
        default:
            return "ended";
    }
}

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer page_lost) {
    (*static_cast<std::function<void(std::string_view)>*>(page_lost))(std::string("web process ") +
                                                                      termination_text(reason));
    webkit_web_view_reload(view);
}

}  // namespace

void confine_page_view(WebKitWebView* view, std::string_view page_origin) {
    g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy), new std::string(page_origin),
                          delete_data<std::string>, GConnectFlags(0));
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    // The view is no drop target at all, so the drag source hears a refusal.
    gtk_drag_dest_unset(GTK_WIDGET(view));
}

std::string shown_origin(WebKitWebView* view) {
    const auto* origin = static_cast<const char*>(g_object_get_data(G_OBJECT(view), shown_origin_key));
    return origin ? origin : "";
}

void reload_after_crash(WebKitWebView* view, std::function<void(std::string_view what_happened)> page_lost) {
    using Handler = std::function<void(std::string_view)>;
    g_signal_connect_data(view, "web-process-terminated", G_CALLBACK(on_terminated), new Handler(std::move(page_lost)),
                          delete_data<Handler>, GConnectFlags(0));
}

}  // namespace tessivar::gtk
