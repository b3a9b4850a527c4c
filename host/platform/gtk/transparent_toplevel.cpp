#include "transparent_toplevel.hpp"

namespace tessivar::gtk {
namespace {

gboolean clear_background(GtkWidget*, cairo_t* cairo, gpointer) {
    cairo_save(cairo);
    cairo_set_operator(cairo, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cairo);
    cairo_restore(cairo);
    return FALSE;
}

}  // namespace

GtkWindow* transparent_toplevel() {
    GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(window), visual);
    gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
    g_signal_connect(window, "draw", G_CALLBACK(clear_background), nullptr);
    return window;
}

void set_content(GtkWindow* window, GtkWidget* web_view) {
    // Without a tiny size request the web view's natural size, fixed by the
    // first layout, would keep the window from ever shrinking.
    gtk_widget_set_size_request(web_view, 1, 1);
    gtk_container_add(GTK_CONTAINER(window), web_view);
    gtk_widget_show(web_view);
    // Keys reach the page only through the focused widget of the window.
    gtk_widget_grab_focus(web_view);
}

void set_input_passes_through(GtkWindow* window, bool passes) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (!gdk) return;
    if (passes) {
        cairo_region_t* nothing = cairo_region_create();
        gdk_window_input_shape_combine_region(gdk, nothing, 0, 0);
        cairo_region_destroy(nothing);
    } else {
        gdk_window_input_shape_combine_region(gdk, nullptr, 0, 0);
    }
}

}  // namespace tessivar::gtk
