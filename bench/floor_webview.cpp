// The floors' peer: a bare WebKitGTK view with the program's settings and
// environment, its pictures served by the program's own local-file scheme,
// doing the lens's work with nothing of the page around it. The lens
// benchmark times it beside the program, in turns.
// Ctrl+Alt+B (grabbed on the root window) shows it, and hides it again once
// it has drawn itself empty.
// Links the GTK layer both shells share.
// Prints WINDOW <X id> once the window exists and LOADED once its page has
// loaded; then reads one command a line on stdin and answers OK:
//   picture PATH            the PNG the next show paints, its path percent-encoded
//                           as the page encodes it (a fresh URL each show)
//   place X Y W H SCALE     where the next show puts the window, and the
//                           picture's magnification about the window's middle
//   follow on|off           whether the next show runs the frame loop: each
//                           display frame asks the cursor, shifts the
//                           picture and moves the window, both awaited, as
//                           the lens does
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

#include "asset_server.hpp"
#include "glib_handle.hpp"
#include "host_config.hpp"
#include "page_view.hpp"
#include "scheme_answer.hpp"
#include "web_settings.hpp"

namespace {

using namespace tessivar;
using tessivar::gtk::GCharPtr;
using tessivar::gtk::GObjectPtr;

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
// Emptied and drawn so before the window goes: a web view shows the last
// frame it drew again when its window maps.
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

struct Floor {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    std::string picture;
    int x = 0, y = 0, width = 256, height = 128;
    double scale = 1;
    bool follow = false;
    unsigned shows = 0;
};

void run_script(Floor& floor, const std::string& script) {
    webkit_web_view_evaluate_javascript(floor.view, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

void toggle(Floor& floor) {
    if (gtk_widget_get_visible(GTK_WIDGET(floor.window))) {
        run_script(floor, "hide()");
        return;
    }
    GdkRectangle monitor{};
    gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &monitor);
    const std::string url =
        std::string(linux_origins.local_file_origin) + "/" + floor.picture + "?" + std::to_string(++floor.shows);
    std::ostringstream script;
    script << "show('" << url << "'," << floor.x << ',' << floor.y << ',' << floor.width << ',' << floor.height << ','
           << floor.scale << ',' << monitor.width << ',' << monitor.height << ',' << (floor.follow ? "true" : "false")
           << ")";
    run_script(floor, script.str());
    gtk_window_move(floor.window, floor.x, floor.y);
    gtk_window_resize(floor.window, floor.width, floor.height);
    gtk_widget_show_all(GTK_WIDGET(floor.window));
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto& floor = *static_cast<Floor*>(data);
    GCharPtr text{jsc_value_to_string(message)};
    std::string answer = "ok";
    if (std::string_view(text.get()) == "cursor") {
        int px = 0, py = 0;
        GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
        gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &px, &py);
        answer = std::to_string(px) + ";" + std::to_string(py);
    } else if (std::string_view(text.get()) == "unmap") {
        gtk_widget_hide(GTK_WIDGET(floor.window));
    } else {
        int mx = 0, my = 0;
        if (std::sscanf(text.get(), "move %d %d", &mx, &my) == 2) gtk_window_move(floor.window, mx, my);
    }
    GObjectPtr<JSCValue> value{jsc_value_new_string(jsc_value_get_context(message), answer.c_str())};
    webkit_script_message_reply_return_value(reply, value.get());
    return TRUE;
}

GdkFilterReturn on_x_event(GdkXEvent* native, GdkEvent*, gpointer data) {
    const auto* event = static_cast<XEvent*>(native);
    if (event->type != KeyPress) return GDK_FILTER_CONTINUE;
    toggle(*static_cast<Floor*>(data));
    return GDK_FILTER_REMOVE;
}

void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    std::printf("LOADED\n");
    std::fflush(stdout);
}

void on_local_file_request(WebKitURISchemeRequest* request, gpointer) {
    gtk::answer_scheme_request(request, serve_local_file(webkit_uri_scheme_request_get_uri(request), linux_origins));
}

gboolean on_stdin(GIOChannel* channel, GIOCondition condition, gpointer data) {
    auto& floor = *static_cast<Floor*>(data);
    gchar* line = nullptr;
    if (!(condition & G_IO_IN) ||
        g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    std::istringstream words(line);
    g_free(line);
    std::string command;
    words >> command;
    if (command == "picture") {
        words >> floor.picture;
    } else if (command == "place") {
        words >> floor.x >> floor.y >> floor.width >> floor.height >> floor.scale;
    } else if (command == "follow") {
        std::string on;
        words >> on;
        floor.follow = on == "on";
    }
    std::printf("OK\n");
    std::fflush(stdout);
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    gtk::set_web_engine_environment();
    gtk_init(&argc, &argv);
    Floor floor;

    GObjectPtr<WebKitWebsiteDataManager> data{webkit_website_data_manager_new_ephemeral()};
    GObjectPtr<WebKitWebContext> context{
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(), nullptr))};
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    const std::string scheme(linux_origins.local_file_scheme);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), on_local_file_request, nullptr, nullptr);
    GObjectPtr<WebKitUserContentManager> content{webkit_user_content_manager_new()};
    g_signal_connect(content.get(), "script-message-with-reply-received::floor", G_CALLBACK(on_message), &floor);
    webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), "floor", nullptr);
    floor.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                              "user-content-manager", content.get(), nullptr));
    gtk::trim_web_settings(webkit_web_view_get_settings(floor.view));
    const GdkRGBA transparent{0, 0, 0, 0};
    webkit_web_view_set_background_color(floor.view, &transparent);

    // The lens window's kind: no frame, above the rest, no taskbar entry or focus.
    floor.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(floor.window, "Floor");
    gtk_window_set_decorated(floor.window, FALSE);
    gtk_window_set_keep_above(floor.window, TRUE);
    gtk_window_set_skip_taskbar_hint(floor.window, TRUE);
    gtk_window_set_focus_on_map(floor.window, FALSE);
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(floor.window));
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(floor.window), visual);
    gtk_widget_set_app_paintable(GTK_WIDGET(floor.window), TRUE);
    gtk_window_set_default_size(floor.window, floor.width, floor.height);
    gtk_container_add(GTK_CONTAINER(floor.window), GTK_WIDGET(floor.view));
    gtk_widget_realize(GTK_WIDGET(floor.window));

    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const Window root = DefaultRootWindow(display);
    XGrabKey(display, XKeysymToKeycode(display, XK_b), ControlMask | Mod1Mask, root, False, GrabModeAsync,
             GrabModeAsync);
    gdk_window_add_filter(nullptr, on_x_event, &floor);
    std::printf("WINDOW %lu\n", GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(floor.window))));
    std::fflush(stdout);

    g_signal_connect(floor.view, "load-changed", G_CALLBACK(on_load), nullptr);
    const std::string base = std::string(linux_origins.local_file_origin) + "/floor";
    webkit_web_view_load_html(floor.view, document, base.c_str());
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_stdin, &floor);
    gtk_main();
}
