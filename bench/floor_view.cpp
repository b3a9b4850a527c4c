#include "floor_view.hpp"

#include <cstdio>
#include <sstream>

#include "asset_server.hpp"
#include "glib_handle.hpp"
#include "host_config.hpp"
#include "page_view.hpp"
#include "scheme_answer.hpp"
#include "web_settings.hpp"

namespace bench {
namespace {

using namespace tessivar;
using tessivar::glib::GCharPtr;
using tessivar::glib::GObjectPtr;

// The lens's own style rules, without the page's script and reactive state.
constexpr char document[] = R"(<!doctype html><html><head><meta charset=utf-8><style>
html, body { margin: 0; background-color: transparent; }
.wrapper { border-radius: 16px; width: 100vw; height: 100vh; overflow: hidden; display: flex; position: relative; }
.screen { image-rendering: pixelated; width: 100%; height: 100%; transform: scale(var(--scale));
  background-repeat: no-repeat; }
</style></head><body><div class=wrapper><div class=screen></div></div><script>
const screen = document.querySelector('.screen');
const ask = (line) => window.webkit.messageHandlers.floor.postMessage(line);
let following = false;
let half = [128, 64];
function show(url, x, y, width, height, scale, monitorWidth, monitorHeight, follow) {
  document.body.style.setProperty('--scale', scale);
  screen.style.backgroundImage = `url(${url})`;
  screen.style.backgroundPosition = `${-x}px ${-y}px`;
  screen.style.backgroundSize = `${monitorWidth}px ${monitorHeight}px`;
  half = [width / 2, height / 2];
  if (follow && !following) requestAnimationFrame(frame);
  following = follow;
}
function hide() {
  following = false;
  screen.style.backgroundImage = 'none';
  requestAnimationFrame(() => requestAnimationFrame(() => ask('unmap')));
}
async function frame() {
  const [x, y] = (await ask('cursor')).split(';').map(Number);
  screen.style.backgroundPosition = `${half[0] - x}px ${half[1] - y}px`;
  await ask(`move ${x - half[0]} ${y - half[1]}`);
  if (following) requestAnimationFrame(frame);
}
</script></body></html>)";

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    const auto& floor = *static_cast<FloorView*>(data);
    glib::GCharPtr text{jsc_value_to_string(message)};
    const std::string answer = floor.answer(text.get(), floor.answer_data);
    glib::GObjectPtr<JSCValue> value{jsc_value_new_string(jsc_value_get_context(message), answer.c_str())};
    webkit_script_message_reply_return_value(reply, value.get());
    return TRUE;
}

void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    std::printf("LOADED\n");
    std::fflush(stdout);
}

void on_local_file_request(WebKitURISchemeRequest* request, gpointer) {
    gtk::answer_scheme_request(request, serve_local_file(webkit_uri_scheme_request_get_uri(request), linux_origins));
}

void run_script(WebKitWebView* view, const std::string& script) {
    webkit_web_view_evaluate_javascript(view, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
}

}  // namespace

std::unique_ptr<FloorView> floor_view(FloorAnswer answer, void* data) {
    auto floor = std::make_unique<FloorView>();
    floor->answer = answer;
    floor->answer_data = data;
    floor->data_manager.reset(webkit_website_data_manager_new_ephemeral());
    floor->context.reset(WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", floor->data_manager.get(), nullptr)));
    WebKitWebContext* context = floor->context.get();
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    const std::string scheme(linux_origins.local_file_scheme);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_local_file_request, nullptr, nullptr);
    floor->content.reset(webkit_user_content_manager_new());
    g_signal_connect(floor->content.get(), "script-message-with-reply-received::floor", G_CALLBACK(on_message),
                     floor.get());
    webkit_user_content_manager_register_script_message_handler_with_reply(floor->content.get(), "floor", nullptr);
    floor->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                               floor->content.get(), nullptr));
    gtk::trim_web_settings(webkit_web_view_get_settings(floor->view));
    const GdkRGBA transparent{0, 0, 0, 0};
    webkit_web_view_set_background_color(floor->view, &transparent);
    g_signal_connect(floor->view, "load-changed", G_CALLBACK(on_load), nullptr);
    const std::string base = std::string(linux_origins.local_file_origin) + "/floor";
    webkit_web_view_load_html(floor->view, document, base.c_str());
    return floor;
}

void show_floor(WebKitWebView* view, const FloorShow& show) {
    const std::string url =
        std::string(linux_origins.local_file_origin) + "/" + show.picture + "?" + std::to_string(show.number);
    std::ostringstream script;
    script << "show('" << url << "'," << show.x << ',' << show.y << ',' << show.width << ',' << show.height << ','
           << show.scale << ',' << show.monitor_width << ',' << show.monitor_height << ','
           << (show.follow ? "true" : "false") << ")";
    run_script(view, script.str());
}

void hide_floor(WebKitWebView* view) { run_script(view, "hide()"); }

void serve_commands(std::function<void(const std::string& line)> run) {
    GIOChannel* input = g_io_channel_unix_new(0);  // read for the whole run
    g_io_add_watch_full(
        input, G_PRIORITY_DEFAULT, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
        [](GIOChannel* channel, GIOCondition condition, gpointer data) -> gboolean {
            gchar* line = nullptr;
            if (!(condition & G_IO_IN) ||
                g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            }
            const std::string command = g_strstrip(line);
            g_free(line);
            (*static_cast<std::function<void(const std::string&)>*>(data))(command);
            std::printf("OK\n");
            std::fflush(stdout);
            return G_SOURCE_CONTINUE;
        },
        new std::function<void(const std::string&)>(std::move(run)),
        [](gpointer data) { delete static_cast<std::function<void(const std::string&)>*>(data); });
}

}  // namespace bench
