#include "pointer_catchers.hpp"

#include <gdk/gdkwayland.h>
#include <gtk-layer-shell.h>

#include <algorithm>

#include "glib_handle.hpp"
#include "transparent_toplevel.hpp"

namespace tessivar::wayland {
namespace {

struct WheelTarget {
    LayerLensWindow& lens;
    WaylandDisplay& display;
    size_t index;  // the catcher's output
};

gboolean pass_wheel(GtkWidget*, GdkEventScroll* event, gpointer data) {
    const auto* target = static_cast<const WheelTarget*>(data);
    // The catcher's root coordinates are its own, from its output's corner.
    if (const auto corner = target->display.layout_corner(target->index))
        target->lens.pass_wheel(*event, corner->x + event->x_root, corner->y + event->y_root);
    return TRUE;
}

GtkWidget* catcher_on(size_t index, WaylandDisplay& display, const PointerSeen& pointer_seen, LayerLensWindow& lens) {
    GdkMonitor* monitor = gdk_monitor_of(index);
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
    g_signal_connect_data(
        window, "scroll-event", G_CALLBACK(pass_wheel), new WheelTarget{lens, display, index},
        [](gpointer data, GClosure*) { delete static_cast<WheelTarget*>(data); }, GConnectFlags(0));
    report_pointer(
        GTK_WIDGET(window),
        // Our own outputs' places: GDK's monitor geometry may have lost them.
        [&display, index]() -> std::optional<GdkPoint> {
            const auto corner = display.layout_corner(index);
            if (!corner) return std::nullopt;
            return GdkPoint{corner->x, corner->y};
        },
        pointer_seen);
    gtk_widget_show(GTK_WIDGET(window));
    // Until the lens shows, no pointer over the catchers: where the compositor
    // draws the cursor into the output's own picture (a software cursor), the
    // toggle's capture would show it.
    const glib::GObjectPtr<GdkCursor> blank{gdk_cursor_new_for_display(gdk_display_get_default(), GDK_BLANK_CURSOR)};
    gdk_window_set_cursor(gtk_widget_get_window(GTK_WIDGET(window)), blank.get());
    return GTK_WIDGET(window);
}

}  // namespace

void PointerCatchers::show(std::function<void()> in_place) {
    if (shown()) return;
    for (int i = 0, count = gdk_display_get_n_monitors(gdk_display_get_default()); i < count; ++i)
        catchers_.push_back(catcher_on(size_t(i), display_, pointer_seen_, lens_));
    if (!in_place) return;
    in_place_ = std::move(in_place);
    // GDK commits a window's picture in its frame clock's after-paint, before
    // the handlers connected here run.
    for (GtkWidget* catcher : catchers_) {
        GdkFrameClock* clock = gtk_widget_get_frame_clock(catcher);
        if (clock) unpainted_.emplace_back(clock, g_signal_connect(clock, "after-paint", G_CALLBACK(on_painted), this));
    }
    if (unpainted_.empty()) std::exchange(in_place_, {})();
}

void PointerCatchers::on_painted(GdkFrameClock* clock, gpointer self) {
    auto* catchers = static_cast<PointerCatchers*>(self);
    auto& unpainted = catchers->unpainted_;
    const auto painted =
        std::find_if(unpainted.begin(), unpainted.end(), [clock](const auto& c) { return c.first == clock; });
    if (painted == unpainted.end()) return;
    g_signal_handler_disconnect(clock, painted->second);
    unpainted.erase(painted);
    if (!unpainted.empty()) return;
    // The compositor has read every catcher's commit once this sync comes back.
    static const wl_callback_listener listener{on_synced};
    catchers->sync_.reset(wl_display_sync(gdk_wayland_display_get_wl_display(gdk_display_get_default())));
    wl_callback_add_listener(catchers->sync_.get(), &listener, catchers);
}

void PointerCatchers::on_synced(void* self, wl_callback*, uint32_t) {
    auto* catchers = static_cast<PointerCatchers*>(self);
    catchers->sync_.reset();
    if (catchers->in_place_) std::exchange(catchers->in_place_, {})();
}

void PointerCatchers::show_pointer() {
    for (GtkWidget* catcher : catchers_) gdk_window_set_cursor(gtk_widget_get_window(catcher), nullptr);
}

void PointerCatchers::hide() {
    for (const auto& [clock, handler] : unpainted_) g_signal_handler_disconnect(clock, handler);
    unpainted_.clear();
    sync_.reset();
    in_place_ = {};
    for (GtkWidget* catcher : catchers_) gtk_widget_destroy(catcher);
    catchers_.clear();
}

}  // namespace tessivar::wayland
