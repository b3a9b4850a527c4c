// Test driver: runs the program's own start-up (tray, lens window, web view, bridge),
// waits for the page to load, runs the body of an async JavaScript function
// read from argv[1] in the page, prints its JSON result and exits 0 (1 when
// the script throws). A script reports progress while the test acts by
// posting lines to window.webkit.messageHandlers.probe, printed at once.
//   --stay          keep running after printing the result
//   --foreign URI   first replace the page by a document of another origin
//   --unconfined    let the view navigate anywhere, as if nothing confined it
//                   (implied by --foreign)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "glib_handle.hpp"
#include "lens_shell.hpp"

namespace {

std::string script_body;
bool stay = false;
bool unconfined = false;
std::string foreign_origin;

void on_result(GObject* view, GAsyncResult* result, gpointer) {
    GError* raw = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw);
    if (!value) {
        tessivar::glib::GErrorPtr error{raw};
        std::fprintf(stderr, "script failed: %s\n", error ? error->message : "?");
        std::fflush(stderr);
        std::_Exit(1);
    }
    tessivar::glib::GCharPtr json{jsc_value_to_json(value, 0)};
    std::printf("RESULT %s\n", json ? json.get() : "null");
    std::fflush(stdout);
    if (!stay) std::_Exit(0);
}

void on_progress(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    tessivar::glib::GCharPtr text{jsc_value_to_string(webkit_javascript_result_get_js_value(result))};
    std::printf("%s\n", text ? text.get() : "");
    std::fflush(stdout);
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer) {
    std::fprintf(stderr, "load of %s failed: %s\n", uri, error ? error->message : "?");
    std::fflush(stderr);
    return FALSE;
}

void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    if (!foreign_origin.empty()) {
        const std::string base = std::exchange(foreign_origin, "");
        webkit_web_view_load_html(view, "<html><body>elsewhere</body></html>", (base + "/").c_str());
        return;
    }
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load), nullptr);
    webkit_web_view_call_async_javascript_function(view, script_body.c_str(), gssize(script_body.size()), nullptr,
                                                   nullptr, nullptr, nullptr, on_result, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: page_probe SCRIPT.js [--stay] [--foreign URI]\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--stay") stay = true;
        if (arg == "--foreign" && i + 1 < argc) foreign_origin = argv[++i], unconfined = true;
        if (arg == "--unconfined") unconfined = true;
    }
    std::ifstream file(argv[1]);
    std::stringstream text;
    text << file.rdbuf();
    // WebKit may report the load finished while the document is still
    // interactive, before the page's deferred module has run.
    script_body =
        "if (document.readyState !== 'complete')\n"
        "  await new Promise((loaded) => window.addEventListener('load', loaded, {once: true}));\n" +
        text.str();

    // The program's own start-up, with the probe's hooks on the web view.
    tessivar::gtk::run_lens_shell([](WebKitWebView* view) {
        if (unconfined) {
            // Nothing keeps the view on the page: the shell's policy handler is blocked.
            const guint decide_policy = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
            while (const gulong handler =
                       g_signal_handler_find(view, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_UNBLOCKED),
                                             decide_policy, 0, nullptr, nullptr, nullptr))
                g_signal_handler_block(view, handler);
        }
        WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
        g_signal_connect(content, "script-message-received::probe", G_CALLBACK(on_progress), nullptr);
        webkit_user_content_manager_register_script_message_handler(content, "probe");
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
        g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
    });
}
