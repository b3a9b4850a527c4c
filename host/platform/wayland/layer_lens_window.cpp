#include "layer_lens_window.hpp"

#include <gdk/gdkwayland.h>
#include <gtk-layer-shell.h>

#include <algorithm>

#include "glib_handle.hpp"
#include "page_hidden.hpp"
#include "sway_ipc.hpp"
#include "transparent_toplevel.hpp"
#include "wayland_proxy.hpp"

namespace tessivar::wayland {
namespace {

struct PointerReport {
    std::function<std::optional<GdkPoint>()> corner;
    PointerSeen seen;
};

gboolean on_pointer_event(GtkWidget*, GdkEvent* event, gpointer data) {
    double x = 0, y = 0;
    switch (event->type) {
        case GDK_MOTION_NOTIFY:
        case GDK_ENTER_NOTIFY:
        case GDK_BUTTON_PRESS:
        case GDK_SCROLL:
            // On Wayland the "root" coordinates are those of the toplevel surface.
            if (!gdk_event_get_root_coords(event, &x, &y)) return FALSE;
            break;
        default:
            return FALSE;
    }
    const auto* report = static_cast<const PointerReport*>(data);
    if (const auto corner = report->corner()) report->seen(corner->x + x, corner->y + y);
    return FALSE;
}

// The mark a sync's answer puts into GDK's event queue: a property event no
// window system sends, its time the sync's number; its state says which of
// the two answers (below) it marks.
GdkAtom place_taken_atom() { return gdk_atom_intern_static_string("_TESSIVAR_LENS_PLACE_TAKEN"); }
constexpr GdkPropertyState first_answer = GDK_PROPERTY_DELETE, second_answer = GDK_PROPERTY_NEW_VALUE;

// sway moves a layer surface while it takes the commit carrying its margins,
// so there the answer to the sync just before it says where the events count
// from. KWin 5.27 moves it only when its event loop next turns, and
// compositors not tried here may do the same: there the second answer says it.
bool moves_at_commit() { return sway_socket().has_value(); }

struct SyncAsked {
    Proxy<wl_callback> callback;
    glib::GObjectPtr<GdkWindow> window;
    uint32_t number;
    bool answered_once;  // true from the start where the first answer is certain
};

void on_sync_done(void* data, wl_callback*, uint32_t);
constexpr wl_callback_listener sync_listener{.done = on_sync_done};

void on_sync_done(void* data, wl_callback*, uint32_t) {
    std::unique_ptr<SyncAsked> asked(static_cast<SyncAsked*>(data));
    GdkEvent* mark = gdk_event_new(GDK_PROPERTY_NOTIFY);
    mark->property.window = GDK_WINDOW(g_object_ref(asked->window.get()));
    mark->property.atom = place_taken_atom();
    mark->property.time = asked->number;
    mark->property.state = asked->answered_once ? second_answer : first_answer;
    // Called while GDK reads the connection: the events read before the
    // answer are in the queue already, those after it come behind the mark.
    gdk_event_put(mark);
    gdk_event_free(mark);
    if (asked->answered_once) return;
    // The compositor takes the commit next; KWin 5.27 moves a layer surface
    // only when its event loop next turns, so ask once more.
    asked->answered_once = true;
    asked->callback.reset(
        wl_display_sync(gdk_wayland_display_get_wl_display(gdk_window_get_display(asked->window.get()))));
    wl_callback_add_listener(asked->callback.get(), &sync_listener, asked.get());
    asked.release();
}

}  // namespace

void report_pointer(GtkWidget* widget, std::function<std::optional<GdkPoint>()> corner, PointerSeen seen) {
    gtk_widget_add_events(widget, GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK | GDK_BUTTON_PRESS_MASK |
                                      GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
    g_signal_connect_data(
        widget, "event", G_CALLBACK(on_pointer_event), new PointerReport{std::move(corner), std::move(seen)},
        [](gpointer data, GClosure*) { delete static_cast<PointerReport*>(data); }, GConnectFlags(0));
}

GdkMonitor* gdk_monitor_of(size_t index) {
    GdkDisplay* display = gdk_display_get_default();
    return index < size_t(gdk_display_get_n_monitors(display)) ? gdk_display_get_monitor(display, int(index)) : nullptr;
}

LayerLensWindow::LayerLensWindow(const WindowDefinition& definition, WaylandDisplay& display, PointerSeen pointer_seen)
    : display_(display), pointer_seen_(std::move(pointer_seen)), moves_at_commit_(moves_at_commit()) {
    window_ = gtk::transparent_toplevel();
    gtk_window_set_title(window_, std::string(definition.title).c_str());
    gtk_layer_init_for_window(window_);
    gtk_layer_set_namespace(window_, "tessivar-lens");
    gtk_layer_set_layer(window_, GTK_LAYER_SHELL_LAYER_OVERLAY);
    gtk_layer_set_anchor(window_, GTK_LAYER_SHELL_EDGE_LEFT, TRUE);
    gtk_layer_set_anchor(window_, GTK_LAYER_SHELL_EDGE_TOP, TRUE);
    gtk_layer_set_exclusive_zone(window_, -1);
    // Keys reach the page as they do on X11, where showing activates the lens.
    gtk_layer_set_keyboard_mode(window_, GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE);
    report_pointer(GTK_WIDGET(window_), [this] { return layout_corner_; }, pointer_seen_);
    gtk_widget_add_events(GTK_WIDGET(window_), GDK_PROPERTY_CHANGE_MASK);
    g_signal_connect(window_, "property-notify-event", G_CALLBACK(on_place_taken), this);

    width_ = int(definition.initial_width);
    height_ = int(definition.initial_height);
    if (const Output* first = display_.output_at({0, 0})) {
        scale_ = first->scale;
        width_ *= scale_, height_ *= scale_;
        const PhysicalPoint corner = display_.corner_of(*first);
        position_ = {corner.x + (first->width - width_) / 2, corner.y + (first->height - height_) / 2};
    }
    apply_place();
}

void LayerLensWindow::set_content(GtkWidget* web_view) {
    gtk::set_content(window_, web_view);
    report_pointer(web_view, [this] { return layout_corner_; }, pointer_seen_);
    content_ = web_view;
}

void LayerLensWindow::pass_wheel(const GdkEventScroll& event, double layout_x, double layout_y) {
    if (!content_ || ignore_cursor_events_ || !gtk_widget_get_mapped(content_)) return;
    GdkEvent* copy = gdk_event_copy(reinterpret_cast<const GdkEvent*>(&event));
    // Root coordinates are surface-local on Wayland: the catcher's would be
    // read against the lens's corner, by us now and by WebKit when it hands
    // the event on again, and name another place.
    const GdkPoint corner = layout_corner_.value_or(pending_corner_);
    copy->scroll.x_root = layout_x - corner.x;
    copy->scroll.y_root = layout_y - corner.y;
    g_object_unref(copy->scroll.window);
    copy->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(content_)));
    copy->scroll.x = gtk_widget_get_allocated_width(content_) / 2.0;
    copy->scroll.y = gtk_widget_get_allocated_height(content_) / 2.0;
    gtk_widget_event(content_, copy);
    gdk_event_free(copy);
}

const Output* LayerLensWindow::output() const { return display_.output_at({position_.x, position_.y}); }

std::optional<MonitorInfo> LayerLensWindow::current_monitor() const {
    const Output* output = this->output();
    if (!output) return std::nullopt;
    for (MonitorInfo& monitor : display_.monitors())
        if (monitor.name == output->name) return monitor;
    return std::nullopt;
}

void LayerLensWindow::apply_place() {
    const Output* output = this->output();
    if (!output) return;
    scale_ = output->scale;
    const PhysicalPoint corner = display_.corner_of(*output);
    const int left = (position_.x - corner.x) / scale_, top = (position_.y - corner.y) / scale_;
    if (GdkMonitor* monitor = gdk_monitor_of(display_.index_of(*output));
        monitor && gtk_layer_get_monitor(window_) != monitor)
        gtk_layer_set_monitor(window_, monitor);
    gtk_layer_set_margin(window_, GTK_LAYER_SHELL_EDGE_LEFT, left);
    gtk_layer_set_margin(window_, GTK_LAYER_SHELL_EDGE_TOP, top);
    const GdkPoint place{output->x + left, output->y + top};
    if (!gtk_widget_get_mapped(GTK_WIDGET(window_))) {
        // The compositor sends a surface no events before it maps it.
        layout_corner_ = pending_corner_ = place;
        corners_asked_.clear();
    } else if (place.x != pending_corner_.x || place.y != pending_corner_.y) {
        pending_corner_ = place;
        commit_place();
    }
    const int width = std::max(1, width_ / scale_), height = std::max(1, height_ / scale_);
    gtk_widget_set_size_request(GTK_WIDGET(window_), width, height);
    gtk_window_resize(window_, width, height);
}

void LayerLensWindow::commit_place() {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(window_));
    wl_surface* surface = window ? gdk_wayland_window_get_wl_surface(window) : nullptr;
    if (!surface) {
        layout_corner_.reset();  // no events to count until a surface takes a place
        return;
    }
    // The sync goes just before the commit, in the same write, so that the
    // compositor takes the two at once: what it sends after answering the
    // sync, such as sway's own motion event for a surface moved under the
    // pointer, counts from the new place.
    const uint32_t number = ++syncs_sent_;
    corners_asked_.emplace_back(number, pending_corner_);
    auto* asked = new SyncAsked{
        Proxy<wl_callback>(wl_display_sync(gdk_wayland_display_get_wl_display(gdk_window_get_display(window)))),
        glib::GObjectPtr<GdkWindow>(GDK_WINDOW(g_object_ref(window))), number, moves_at_commit_};
    wl_callback_add_listener(asked->callback.get(), &sync_listener, asked);
    // Committed at once, not with GTK's next paint: the compositor moves the
    // lens at its next frame, a frame sooner. GDK attaches and commits its
    // buffers within one paint, so nothing of its own is pending here.
    wl_surface_commit(surface);
}

gboolean LayerLensWindow::on_place_taken(GtkWidget*, GdkEventProperty* event, gpointer data) {
    if (event->atom != place_taken_atom()) return FALSE;
    auto* self = static_cast<LayerLensWindow*>(data);
    auto& asked = self->corners_asked_;
    if (event->state == first_answer) {
        // From here on the compositor may have the lens at the new place.
        if (!asked.empty() && event->time >= asked.front().first) {
            self->layout_corner_.reset();
            self->latest_taken_ = event->time;
        }
        return TRUE;
    }
    if (self->moves_at_commit_) self->latest_taken_ = event->time;
    while (!asked.empty() && asked.front().first <= event->time) {
        // Known only when no later commit has been taken meanwhile.
        if (asked.front().first == event->time && event->time == self->latest_taken_)
            self->layout_corner_ = asked.front().second;
        asked.pop_front();
    }
    return TRUE;
}

Result<void> LayerLensWindow::show() {
    apply_place();
    gtk_widget_show(GTK_WIDGET(window_));
    gtk::set_input_passes_through(window_, ignore_cursor_events_);
    return {};
}

Result<void> LayerLensWindow::hide() {
    if (content_) gtk::page_hidden(content_);
    gtk_widget_hide(GTK_WIDGET(window_));
    return {};
}

Result<void> LayerLensWindow::set_size(PhysicalSize size) {
    width_ = std::max(1, int(size.width));
    height_ = std::max(1, int(size.height));
    apply_place();
    return {};
}

Result<void> LayerLensWindow::set_position(PhysicalPoint position) {
    // The page places the lens every frame, mostly where it already is.
    if (position.x == position_.x && position.y == position_.y) return {};
    position_ = position;
    apply_place();
    return {};
}

Result<void> LayerLensWindow::set_ignore_cursor_events(bool ignore) {
    ignore_cursor_events_ = ignore;
    gtk::set_input_passes_through(window_, ignore_cursor_events_);
    return {};
}

WindowPlacement LayerLensWindow::placement() const {
    const PhysicalPoint place = position_;
    const PhysicalSize size{uint32_t(width_), uint32_t(height_)};
    return {.inner_position = place, .outer_position = place, .inner_size = size, .outer_size = size};
}

WindowState LayerLensWindow::state() const { return {.visible = bool(gtk_widget_get_visible(GTK_WIDGET(window_)))}; }

}  // namespace tessivar::wayland
