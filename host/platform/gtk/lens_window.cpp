#include "lens_window.hpp"

#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <climits>

#include "connection.hpp"
#include "glib_handle.hpp"
#include "icons.hpp"

namespace tessivar::gtk {
namespace {

GdkPixbuf* pixbuf_from(const IconImage& icon) {
    // The icon data is static, so the pixbuf may borrow it.
    return gdk_pixbuf_new_from_data(reinterpret_cast<const guchar*>(icon.rgba.data()), GDK_COLORSPACE_RGB, TRUE, 8,
                                    int(icon.width), int(icon.height), int(icon.width * 4), nullptr, nullptr);
}

std::vector<x11::Monitor> list_monitors() {
    auto display = x11::connection();
    if (!display) return {};
    auto monitors = x11::monitors(*display);
    return monitors ? std::move(*monitors) : std::vector<x11::Monitor>{};
}

// Window and monitor positions reach the page in virtual-screen coordinates
// (the primary monitor's corner is the origin), the same as the cursor's.
ScreenPoint origin_of(const std::vector<x11::Monitor>& monitors) { return x11::virtual_screen_origin(monitors); }

MonitorInfo describe(const x11::Monitor& monitor, ScreenPoint origin) {
    // X11 has no per-monitor scaling: physical and logical pixels are the same.
    return MonitorInfo{
        monitor.name, {monitor.x - origin.x, monitor.y - origin.y}, {monitor.width, monitor.height}, 1.0};
}

int64_t overlap(const x11::Monitor& m, const GdkRectangle& r) {
    const int64_t w = std::min<int64_t>(int64_t(m.x) + m.width, int64_t(r.x) + r.width) - std::max(m.x, r.x);
    const int64_t h = std::min<int64_t>(int64_t(m.y) + m.height, int64_t(r.y) + r.height) - std::max(m.y, r.y);
    return w > 0 && h > 0 ? w * h : 0;
}

int64_t distance_squared(const x11::Monitor& m, int64_t x, int64_t y) {
    const int64_t right = int64_t(m.x) + m.width - 1, bottom = int64_t(m.y) + m.height - 1;
    const int64_t dx = x < m.x ? m.x - x : x > right ? x - right : 0;
    const int64_t dy = y < m.y ? m.y - y : y > bottom ? y - bottom : 0;
    return dx * dx + dy * dy;
}

// The monitor holding the largest part of `rect` (root coordinates), else the
// one nearest to its centre.
const x11::Monitor* monitor_for(const std::vector<x11::Monitor>& monitors, const GdkRectangle& rect) {
    const x11::Monitor* best = nullptr;
    int64_t best_overlap = 0, best_distance = INT64_MAX;
    for (const x11::Monitor& monitor : monitors) {
        if (const int64_t shared = overlap(monitor, rect); shared > best_overlap) {
            best = &monitor, best_overlap = shared;
        } else if (best_overlap == 0) {
            const int64_t distance = distance_squared(monitor, rect.x + rect.width / 2, rect.y + rect.height / 2);
            if (distance < best_distance) best = &monitor, best_distance = distance;
        }
    }
    return best;
}

// The window has no background of its own: each frame starts fully
// transparent and the web view paints over it.
gboolean clear_background(GtkWidget*, cairo_t* cairo, gpointer) {
    cairo_save(cairo);
    cairo_set_operator(cairo, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cairo);
    cairo_restore(cairo);
    return FALSE;
}

}  // namespace

LensWindow::LensWindow(const WindowDefinition& definition)
    : definition_(definition), hotkeys_(gdk_display_get_default()) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, std::string(definition.title).c_str());
    gtk_window_set_decorated(window_, definition.decorations);
    gtk_window_set_keep_above(window_, definition.always_on_top);
    gtk_window_set_skip_taskbar_hint(window_, definition.skip_taskbar);
    gtk_window_set_focus_on_map(window_, definition.focus_on_show);
    if (GObjectPtr<GdkPixbuf> icon{pixbuf_from(window_icon)}) gtk_window_set_icon(window_, icon.get());

    // Per-pixel transparency: an RGBA visual and no background of our own.
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window_));
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(window_), visual);
    gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
    g_signal_connect(window_, "draw", G_CALLBACK(clear_background), nullptr);

    g_signal_connect(window_, "map-event", G_CALLBACK(on_map), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);

    width_ = definition.initial_width;
    height_ = definition.initial_height;
    fix_size(width_, height_);
    // Centred on the full rectangle of the monitor nearest to a new window,
    // which starts at the virtual screen's origin.
    const auto monitors = list_monitors();
    const ScreenPoint origin = origin_of(monitors);
    if (const x11::Monitor* monitor = monitor_for(monitors, GdkRectangle{origin.x, origin.y, width_, height_})) {
        x_ = monitor->x + (int(monitor->width) - width_) / 2;
        y_ = monitor->y + (int(monitor->height) - height_) / 2;
    }
    gtk_window_move(window_, x_, y_);
    gtk_widget_realize(GTK_WIDGET(window_));
    place_hidden();
}

void LensWindow::place_hidden() {
    // GTK applies a hidden window's size and place only when it maps it; the
    // X window takes them at once, so it never shows for a frame at a stale place.
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (gdk && !gtk_widget_get_mapped(GTK_WIDGET(window_))) gdk_window_move_resize(gdk, x_, y_, width_, height_);
}

void LensWindow::set_content(GtkWidget* web_view) {
    // Without a tiny size request the web view's natural size, fixed by the
    // first layout, would keep the window from ever shrinking.
    gtk_widget_set_size_request(web_view, 1, 1);
    gtk_container_add(GTK_CONTAINER(window_), web_view);
    gtk_widget_show(web_view);
    // Keys reach the page only through the focused widget of the window.
    gtk_widget_grab_focus(web_view);
}

void LensWindow::fix_size(int width, int height) {
    // The user cannot drag the edges: minimum and maximum are the size the page set.
    GdkGeometry hints{};
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    gtk_window_resize(window_, width, height);
}

gboolean LensWindow::on_map(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<LensWindow*>(data);
    gtk_window_move(self->window_, self->x_, self->y_);
    if (self->ignore_cursor_events_) self->set_ignore_cursor_events(true);
    return FALSE;
}

gboolean LensWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    static_cast<LensWindow*>(data)->state_ = event->new_window_state;
    return FALSE;
}

// X11 has no per-monitor scaling; GTK units are device pixels here.
double LensWindow::scale_factor() { return 1.0; }

PhysicalPoint LensWindow::inner_position() {
    int x = x_, y = y_;
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_)); gdk && gtk_widget_get_mapped(GTK_WIDGET(window_)))
        gdk_window_get_origin(gdk, &x, &y);
    const ScreenPoint origin = origin_of(list_monitors());
    return {x - origin.x, y - origin.y};
}

PhysicalPoint LensWindow::outer_position() {
    GdkRectangle frame{x_, y_, width_, height_};
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_)); gdk && gtk_widget_get_mapped(GTK_WIDGET(window_)))
        gdk_window_get_frame_extents(gdk, &frame);
    const ScreenPoint origin = origin_of(list_monitors());
    return {frame.x - origin.x, frame.y - origin.y};
}

PhysicalSize LensWindow::inner_size() {
    int width = width_, height = height_;
    if (gtk_widget_get_realized(GTK_WIDGET(window_))) gtk_window_get_size(window_, &width, &height);
    return {uint32_t(width), uint32_t(height)};
}

PhysicalSize LensWindow::outer_size() {
    GdkRectangle frame{x_, y_, width_, height_};
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_)); gdk && gtk_widget_get_mapped(GTK_WIDGET(window_)))
        gdk_window_get_frame_extents(gdk, &frame);
    return {uint32_t(frame.width), uint32_t(frame.height)};
}

bool LensWindow::is_fullscreen() { return state_ & GDK_WINDOW_STATE_FULLSCREEN; }
bool LensWindow::is_minimized() { return state_ & GDK_WINDOW_STATE_ICONIFIED; }
bool LensWindow::is_maximized() { return state_ & GDK_WINDOW_STATE_MAXIMIZED; }
bool LensWindow::is_decorated() { return gtk_window_get_decorated(window_); }
bool LensWindow::is_resizable() { return definition_.resizable; }
bool LensWindow::is_visible() { return gtk_widget_get_visible(GTK_WIDGET(window_)); }
std::string LensWindow::title() { return gtk_window_get_title(window_); }

Theme LensWindow::theme() {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark ? Theme::dark : Theme::light;
}

Result<void> LensWindow::show() {
    gtk_widget_show(GTK_WIDGET(window_));
    // Showing activates: a server timestamp keeps focus-stealing prevention
    // from refusing the request.
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    gtk_window_present_with_time(window_, gdk_x11_get_server_time(gdk));
    return {};
}

Result<void> LensWindow::hide() {
    gtk_widget_hide(GTK_WIDGET(window_));
    return {};
}

Result<void> LensWindow::set_inner_size(PhysicalSize size) {
    width_ = std::max(1, int(size.width));
    height_ = std::max(1, int(size.height));
    fix_size(width_, height_);
    place_hidden();
    return {};
}

Result<void> LensWindow::set_outer_position(PhysicalPoint position) {
    const ScreenPoint origin = origin_of(list_monitors());
    const int x = position.x + origin.x, y = position.y + origin.y;
    // The page places the window every frame, mostly where it already is;
    // an unchanged place costs the window manager and compositor nothing.
    if (x == x_ && y == y_) return {};
    x_ = x;
    y_ = y;
    gtk_window_move(window_, x_, y_);
    place_hidden();
    return {};
}

Result<void> LensWindow::set_ignore_cursor_events(bool ignore) {
    ignore_cursor_events_ = ignore;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk) return {};
    if (ignore) {
        cairo_region_t* nothing = cairo_region_create();
        gdk_window_input_shape_combine_region(gdk, nothing, 0, 0);
        cairo_region_destroy(nothing);
    } else {
        gdk_window_input_shape_combine_region(gdk, nullptr, 0, 0);
    }
    return {};
}

std::optional<MonitorInfo> LensWindow::current_monitor() {
    // Where the page put the window, also while it is hidden.
    const auto monitors = list_monitors();
    const x11::Monitor* monitor = monitor_for(monitors, GdkRectangle{x_, y_, width_, height_});
    if (!monitor) return std::nullopt;
    return describe(*monitor, origin_of(monitors));
}

std::optional<MonitorInfo> LensWindow::primary_monitor() {
    const auto monitors = list_monitors();
    for (const x11::Monitor& monitor : monitors)
        if (monitor.primary) return describe(monitor, origin_of(monitors));
    if (monitors.empty()) return std::nullopt;
    return describe(monitors.front(), origin_of(monitors));
}

std::vector<MonitorInfo> LensWindow::available_monitors() {
    const auto monitors = list_monitors();
    std::vector<MonitorInfo> described;
    for (const x11::Monitor& monitor : monitors) described.push_back(describe(monitor, origin_of(monitors)));
    return described;
}

Result<void> LensWindow::grab_hotkey(uint32_t id, const Hotkey& hotkey) { return hotkeys_.grab(id, hotkey); }
void LensWindow::release_hotkey(uint32_t id) { hotkeys_.release(id); }

Result<void> LensWindow::open_address(const std::string& address) {
    GError* raw = nullptr;
    if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &raw)) {
        GErrorPtr error{raw};
        return fail(error ? error->message : "no handler for the address");
    }
    return {};
}

void LensWindow::deliver_to_page(const std::string& event_json) {
    if (page_sink_) page_sink_(event_json);
}

std::string LensWindow::shell_version() {
    return "gtk " + std::to_string(gtk_get_major_version()) + "." + std::to_string(gtk_get_minor_version()) +
           ", webkitgtk " + std::to_string(webkit_get_major_version()) + "." +
           std::to_string(webkit_get_minor_version());
}

}  // namespace tessivar::gtk
