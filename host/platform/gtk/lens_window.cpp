#include "lens_window.hpp"

#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <climits>

#include "glib_handle.hpp"
#include "icons.hpp"

namespace tessivar::gtk {
namespace {

GdkPixbuf* pixbuf_from(const IconImage& icon) {
    // The icon data is static, so the pixbuf may borrow it.
    return gdk_pixbuf_new_from_data(reinterpret_cast<const guchar*>(icon.rgba.data()), GDK_COLORSPACE_RGB, TRUE, 8,
                                    int(icon.width), int(icon.height), int(icon.width * 4), nullptr, nullptr);
}

MonitorInfo describe(GdkMonitor* monitor) {
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    return MonitorInfo{model ? model : "",
                       {area.x * scale, area.y * scale},
                       {uint32_t(area.width * scale), uint32_t(area.height * scale)},
                       double(scale)};
}

int64_t overlap(const GdkRectangle& a, const GdkRectangle& b) {
    const int64_t w = std::min<int64_t>(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const int64_t h = std::min<int64_t>(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

int64_t distance_squared(const GdkRectangle& area, int x, int y) {
    const int64_t dx = x < area.x ? area.x - x : x >= area.x + area.width ? x - (area.x + area.width - 1) : 0;
    const int64_t dy = y < area.y ? area.y - y : y >= area.y + area.height ? y - (area.y + area.height - 1) : 0;
    return dx * dx + dy * dy;
}

// The monitor holding the largest part of `rect`, else the one nearest to its
// centre.
GdkMonitor* monitor_for(const GdkRectangle& rect) {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* best = nullptr;
    int64_t best_overlap = 0, best_distance = INT64_MAX;
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle area;
        gdk_monitor_get_geometry(monitor, &area);
        if (const int64_t shared = overlap(area, rect); shared > best_overlap) {
            best = monitor, best_overlap = shared;
        } else if (best_overlap == 0) {
            const int64_t distance = distance_squared(area, rect.x + rect.width / 2, rect.y + rect.height / 2);
            if (distance < best_distance) best = monitor, best_distance = distance;
        }
    }
    return best;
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

    g_signal_connect(window_, "map-event", G_CALLBACK(on_map), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);

    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    width_ = definition.initial_width;
    height_ = definition.initial_height;
    fix_size(width_, height_);
    // Centred on the full rectangle of the monitor nearest to a new window,
    // which starts at the desktop origin.
    GdkMonitor* monitor = monitor_for(GdkRectangle{0, 0, width_, height_});
    if (monitor) {
        GdkRectangle area;
        gdk_monitor_get_geometry(monitor, &area);
        x_ = area.x + (area.width - width_) / 2;
        y_ = area.y + (area.height - height_) / 2;
    }
    (void)scale;
    gtk_window_move(window_, x_, y_);
    gtk_widget_realize(GTK_WIDGET(window_));
}

void LensWindow::set_content(GtkWidget* web_view) {
    // Without a tiny size request the web view's natural size, fixed by the
    // first layout, would keep the window from ever shrinking.
    gtk_widget_set_size_request(web_view, 1, 1);
    gtk_container_add(GTK_CONTAINER(window_), web_view);
    gtk_widget_show(web_view);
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

gboolean LensWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer) { return FALSE; }

gboolean LensWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    static_cast<LensWindow*>(data)->state_ = event->new_window_state;
    return FALSE;
}

double LensWindow::scale_factor() { return gtk_widget_get_scale_factor(GTK_WIDGET(window_)); }

PhysicalPoint LensWindow::inner_position() {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    int x = x_, y = y_;
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_)); gdk && gtk_widget_get_mapped(GTK_WIDGET(window_)))
        gdk_window_get_origin(gdk, &x, &y);
    return {x * scale, y * scale};
}

PhysicalPoint LensWindow::outer_position() {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    GdkRectangle frame{x_, y_, width_, height_};
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_)); gdk && gtk_widget_get_mapped(GTK_WIDGET(window_)))
        gdk_window_get_frame_extents(gdk, &frame);
    return {frame.x * scale, frame.y * scale};
}

PhysicalSize LensWindow::inner_size() {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    int width = width_, height = height_;
    if (gtk_widget_get_realized(GTK_WIDGET(window_))) gtk_window_get_size(window_, &width, &height);
    return {uint32_t(width * scale), uint32_t(height * scale)};
}

PhysicalSize LensWindow::outer_size() {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    GdkRectangle frame{x_, y_, width_, height_};
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_)); gdk && gtk_widget_get_mapped(GTK_WIDGET(window_)))
        gdk_window_get_frame_extents(gdk, &frame);
    return {uint32_t(frame.width * scale), uint32_t(frame.height * scale)};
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
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    width_ = std::max(1, int(size.width) / scale);
    height_ = std::max(1, int(size.height) / scale);
    fix_size(width_, height_);
    return {};
}

Result<void> LensWindow::set_outer_position(PhysicalPoint position) {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    x_ = position.x / scale;
    y_ = position.y / scale;
    gtk_window_move(window_, x_, y_);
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
    int x = x_, y = y_, width = width_, height = height_;
    if (gtk_widget_get_mapped(GTK_WIDGET(window_))) {
        gtk_window_get_position(window_, &x, &y);
        gtk_window_get_size(window_, &width, &height);
    }
    GdkMonitor* monitor = monitor_for(GdkRectangle{x, y, width, height});
    if (!monitor) return std::nullopt;
    return describe(monitor);
}

std::optional<MonitorInfo> LensWindow::primary_monitor() {
    GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
    if (!monitor) return std::nullopt;
    return describe(monitor);
}

std::vector<MonitorInfo> LensWindow::available_monitors() {
    std::vector<MonitorInfo> monitors;
    GdkDisplay* display = gdk_display_get_default();
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
        monitors.push_back(describe(gdk_display_get_monitor(display, i)));
    return monitors;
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
