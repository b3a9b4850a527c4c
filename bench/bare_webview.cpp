// The footprint peer: a plain GtkWindow with a WebKitWebView at its default
// settings, loading a small HTML string. Links GTK 3 and WebKitGTK 4.1.
// Prints LOADED once the page has loaded (window still hidden); a line "show"
// on stdin shows the window and prints SHOWN after its first frame is drawn;
// "hide" hides it again and prints HIDDEN.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

constexpr char document[] =
    "<!doctype html><html><head><meta charset=utf-8><title>bare</title></head>"
    "<body style='margin:0;background:#3a7bd5'><p>A bare web view.</p></body></html>";

void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    std::printf("LOADED\n");
    std::fflush(stdout);
}

gboolean on_frame(GtkWidget*, GdkFrameClock*, gpointer) {
    std::printf("SHOWN\n");
    std::fflush(stdout);
    return G_SOURCE_REMOVE;
}

gboolean on_stdin(GIOChannel* channel, GIOCondition condition, gpointer window) {
    gchar* line = nullptr;
    if ((condition & G_IO_IN) &&
        g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) == G_IO_STATUS_NORMAL) {
        if (g_str_has_prefix(line, "show")) {
            gtk_widget_show_all(GTK_WIDGET(window));
            gtk_widget_add_tick_callback(GTK_WIDGET(window), on_frame, nullptr, nullptr);
        } else if (g_str_has_prefix(line, "hide")) {
            gtk_widget_hide(GTK_WIDGET(window));
            std::printf("HIDDEN\n");
            std::fflush(stdout);
        }
        g_free(line);
        return G_SOURCE_CONTINUE;
    }
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 256, 128);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), document, nullptr);
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_stdin, window);
    gtk_main();
}
