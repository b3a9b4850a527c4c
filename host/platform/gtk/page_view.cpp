#include "page_view.hpp"

#include <webkit2/webkit2.h>

#include "asset_server.hpp"
#include "backing_store_renewal.hpp"
#include "glib_handle.hpp"
#include "page_confinement.hpp"
#include "page_event.hpp"
#include "scheme_answer.hpp"
#include "url_path.hpp"
#include "web_settings.hpp"

namespace tessivar::gtk {
namespace {

void on_page_request(WebKitURISchemeRequest* request, gpointer) {
    answer_scheme_request(request, serve_packaged_asset(webkit_uri_scheme_request_get_uri(request)));
}

void on_local_file_request(WebKitURISchemeRequest* request, gpointer) {
    answer_scheme_request(request, serve_local_file(webkit_uri_scheme_request_get_uri(request)));
}

// What the message handler needs; lives as long as the web view.
struct Channel {
    Bridge* bridge;
    WebKitWebView* view;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    const auto* channel = static_cast<Channel*>(data);
    // The message channel does not name its sender. The page's policy keeps
    // frames of other origins out, so the sender is the document the view
    // shows: the last one committed, not one whose load has only started.
    const std::string origin = shown_origin(channel->view);
    // A request sent as JSON text is answered with JSON text, which spares
    // the engine a conversion of objects on this side, both ways.
    const bool textual = jsc_value_is_string(message);
    glib::GCharPtr request{textual ? jsc_value_to_string(message) : jsc_value_to_json(message, 0)};
    const std::string answer = channel->bridge->handle(origin, request ? request.get() : "");
    JSCContext* context = jsc_value_get_context(message);
    glib::GObjectPtr<JSCValue> value{textual ? jsc_value_new_string(context, answer.c_str())
                                             : jsc_value_new_from_json(context, answer.c_str())};
    webkit_script_message_reply_return_value(reply, value.get());
    return TRUE;
}

}  // namespace

void set_web_engine_environment() {
    // The engine's memory-pressure monitor wakes the idle program every few
    // seconds to read /proc/meminfo a byte at a time; a page of one picture has
    // nothing to give back under pressure. Read once, when the context is made.
    g_setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", FALSE);
    // The page runs a few hundred lines of script, a little of it each frame:
    // the interpreter keeps up at the same CPU, and without the JIT's compiler
    // threads and code pools the web process holds about 15 MiB less.
    g_setenv("JSC_useJIT", "false", FALSE);
}

Result<GtkWidget*> create_page_view(const HostConfig& config, Bridge& bridge) {
    glib::GObjectPtr<WebKitWebsiteDataManager> data{webkit_website_data_manager_new_ephemeral()};
    glib::GObjectPtr<WebKitWebContext> context{
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(), nullptr))};
    if (!context) return fail("the web view's context could not be created");
    // A small memory cache: the page decodes each fresh screenshot before it
    // shows the lens, and the lens's background must find that picture there
    // instead of asking for the file and decoding it a second time.
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
    const WebOrigins& origins = config.origins;
    for (std::string_view scheme : {origins.page_scheme, origins.local_file_scheme}) {
        const std::string name(scheme);
        webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
    }
    webkit_web_context_register_uri_scheme(context.get(), std::string(origins.page_scheme).c_str(), on_page_request,
                                           nullptr, nullptr);
    webkit_web_context_register_uri_scheme(context.get(), std::string(origins.local_file_scheme).c_str(),
                                           on_local_file_request, nullptr, nullptr);

    glib::GObjectPtr<WebKitUserContentManager> content{webkit_user_content_manager_new()};
    GtkWidget* widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                                "user-content-manager", content.get(), nullptr));
    if (!widget) return fail("the web view could not be created");
    WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
    trim_web_settings(webkit_web_view_get_settings(view));
    confine_page_view(view, origins.page_origin);

    auto* channel = new Channel{&bridge, view};
    g_object_weak_ref(G_OBJECT(view), [](gpointer data, GObject*) { delete static_cast<Channel*>(data); }, channel);
    g_signal_connect(content.get(), "script-message-with-reply-received::tessivar", G_CALLBACK(on_message), channel);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), "tessivar", nullptr))
        return fail("the page's message channel could not be registered");
    TRY(renew_backing_store_on_content_loss(view, content.get()));

    // No background of its own: the window shows through where the page paints nothing.
    const GdkRGBA transparent{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &transparent);

    bridge.connect_page([view](std::string_view name, const nlohmann::json& payload) {
        const std::string script = page_event_script(name, payload);
        webkit_web_view_evaluate_javascript(view, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
    });

    const std::string entry = std::string(origins.page_origin) + "/" + std::string(config.page_entry);
    webkit_web_view_load_uri(view, entry.c_str());
    return widget;
}

}  // namespace tessivar::gtk
