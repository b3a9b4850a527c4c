#include "pointer_catchers.hpp"

#include <gtk-layer-shell.h>

#include "transparent_toplevel.hpp"

namespace tessivar::wayland {
namespace {

gboolean pass_wheel(GtkWidget*, GdkEventScroll* event, gpointer lens) {
    static_cast<LayerLensWindow*>(lens)->pass_wheel(*event);
    return TRUE;
}

GtkWidget* catcher_on(GdkMonitor* monitor, const PointerSeen& pointer_seen, LayerLensWindow& lens) {
    GtkWindow* window = gtk::transparent_toplevel();
    gtk_layer_init_for_window(window);
    gtk_layer_set_namespace(window, "tessivar-pointer");
    // The layer below the lens's: the lens keeps its own pointer input.
    gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_TOP);
    gtk_layer_set_monitor(window, monitor);
    for (const auto edge :
         {GTK_LAYER_SHELL_EDGE_LEFT, GTK_LAYER_SHELL_EDGE_RIGHT, GTK_LAYER_SHELL_EDGE_TOP, GTK_LAYER_SHELL_EDGE_BOTTOM})
        gtk_layer_set_anchor(window, edge, TRUE);
    gtk_layer_set_exclusive_zone(window, -1);
    gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
    gtk_widget_add_events(GTK_WIDGET(window), GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
    g_signal_connect(window, "scroll-event", G_CALLBACK(pass_wheel), &lens);
    report_pointer(
        GTK_WIDGET(window),
        [monitor] {
            GdkRectangle geometry{};
            gdk_monitor_get_geometry(monitor, &geometry);
            return std::optional<GdkPoint>(GdkPoint{geometry.x, geometry.y});
        },
        pointer_seen);
    gtk_widget_show(GTK_WIDGET(window));
    return GTK_WIDGET(window);
}

}  // namespace

void PointerCatchers::show() {
    hide();
    GdkDisplay* display = gdk_display_get_default();
    for (int i = 0, count = gdk_display_get_n_monitors(display); i < count; ++i)
        catchers_.push_back(catcher_on(gdk_display_get_monitor(display, i), pointer_seen_, lens_));
}

void PointerCatchers::hide() {
    for (GtkWidget* catcher : catchers_) gtk_widget_destroy(catcher);
    catchers_.clear();
}

}  // namespace tessivar::wayland
