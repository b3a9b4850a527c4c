#include "x11_lens_window.hpp"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "glib_handle.hpp"
#include "icons.hpp"
#include "monitors.hpp"
#include "page_hidden.hpp"
#include "transparent_toplevel.hpp"
#include "x11_shell_config.hpp"

namespace tessivar::x11 {
namespace {

GdkPixbuf* pixbuf_from(const IconImage& icon) {
    // The icon data is static, so the pixbuf may borrow it.
    return gdk_pixbuf_new_from_data(reinterpret_cast<const guchar*>(icon.rgba.data()), GDK_COLORSPACE_RGB, TRUE, 8,
                                    int(icon.width), int(icon.height), int(icon.width * 4), nullptr, nullptr);
}

// The frame's rectangle in device pixels; GDK reports it in units.
GdkRectangle device_frame(GdkWindow* gdk) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    const int scale = gdk_window_get_scale_factor(gdk);
    return {frame.x * scale, frame.y * scale, frame.width * scale, frame.height * scale};
}

}  // namespace

X11LensWindow::X11LensWindow(const WindowDefinition& definition) {
    window_ = gtk::transparent_toplevel();
    gtk_window_set_title(window_, std::string(definition.title).c_str());
    gtk_window_set_decorated(window_, definition.decorations);
    gtk_window_set_keep_above(window_, definition.always_on_top);
    gtk_window_set_skip_taskbar_hint(window_, definition.skip_taskbar);
    gtk_window_set_focus_on_map(window_, definition.focus_on_show);
    if (glib::GObjectPtr<GdkPixbuf> icon{pixbuf_from(window_icon)}) gtk_window_set_icon(window_, icon.get());

    g_signal_connect(window_, "map-event", G_CALLBACK(on_map), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
    gtk_widget_add_events(GTK_WIDGET(window_), GDK_PROPERTY_CHANGE_MASK);
    g_signal_connect(window_, "property-notify-event", G_CALLBACK(on_property), this);

    width_ = int(definition.initial_width) * scale();
    height_ = int(definition.initial_height) * scale();
    fix_size(width_, height_);
    // Centred on the full rectangle of the monitor nearest to a new window,
    // which starts at the virtual screen's origin.
    const MonitorLayout layout = monitor_layout();
    if (const auto monitor = monitor_for(layout, GdkRectangle{layout.origin.x, layout.origin.y, width_, height_})) {
        x_ = layout.origin.x + monitor->position.x + (int(monitor->size.width) - width_) / 2;
        y_ = layout.origin.y + monitor->position.y + (int(monitor->size.height) - height_) / 2;
    }
    gtk_window_move(window_, units(x_), units(y_));
    gtk_widget_realize(GTK_WIDGET(window_));
    place_hidden();
}

int X11LensWindow::scale() const { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_))); }

int X11LensWindow::units(int device) const { return int(std::lround(double(device) / scale())); }

void X11LensWindow::move_to_device_place() {
    // GTK places in whole units of the scale; the lens must stand on the exact
    // device pixel so that its picture lines up with the screen below it.
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk || (x_ % scale() == 0 && y_ % scale() == 0)) return;
    XMoveWindow(GDK_WINDOW_XDISPLAY(gdk), GDK_WINDOW_XID(gdk), x_, y_);
}

bool X11LensWindow::mapped() const {
    return gtk_widget_get_window(GTK_WIDGET(window_)) && gtk_widget_get_mapped(GTK_WIDGET(window_));
}

void X11LensWindow::place_hidden() {
    // GTK applies a hidden window's size and place only when it maps it; the
    // X window takes them at once, so it never shows for a frame at a stale place.
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk || gtk_widget_get_mapped(GTK_WIDGET(window_))) return;
    gdk_window_move_resize(gdk, units(x_), units(y_), units(width_), units(height_));
    move_to_device_place();
}

void X11LensWindow::set_content(GtkWidget* web_view) { gtk::set_content(window_, web_view); }

std::optional<MonitorInfo> X11LensWindow::current_monitor() const { return monitor_for(monitor_layout(), area()); }

void X11LensWindow::fix_size(int device_width, int device_height) {
    const int width = std::max(1, units(device_width)), height = std::max(1, units(device_height));
    // The user cannot drag the edges: minimum and maximum are the size the page set.
    GdkGeometry hints{};
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    // The place is the page's too. GTK marks it so only for the first map
    // and drops the mark with the next hints; without it a window manager
    // places the window itself at each later map, and until the map's move
    // puts it back the lens shows elsewhere, and a wheel notch or click at the
    // cursor reaches the window below. With the program's position GDK also
    // zeroes the hints' obsolete x and y, which some window managers still read.
    gtk_window_set_geometry_hints(
        window_, nullptr, &hints,
        GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE | GDK_HINT_POS | GDK_HINT_USER_POS));
    gtk_window_resize(window_, width, height);
}

gboolean X11LensWindow::on_map(GtkWidget*, GdkEvent*, gpointer data) {
    // For a window manager that places the window whatever its hints say.
    auto* self = static_cast<X11LensWindow*>(data);
    gtk_window_move(self->window_, self->units(self->x_), self->units(self->y_));
    self->move_to_device_place();
    if (self->ignore_cursor_events_) (void)self->set_ignore_cursor_events(true);
    return FALSE;
}

gboolean X11LensWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    static_cast<X11LensWindow*>(data)->state_ = event->new_window_state;
    return FALSE;
}

WindowPlacement X11LensWindow::placement() const {
    int inner_x = x_, inner_y = y_, width = width_, height = height_;
    GdkRectangle frame{x_, y_, width_, height_};
    if (mapped()) {
        // In device pixels: GDK's own origin and extents are in whole units.
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
        Display* display = GDK_WINDOW_XDISPLAY(gdk);
        Window child = 0;
        XTranslateCoordinates(display, GDK_WINDOW_XID(gdk), DefaultRootWindow(display), 0, 0, &inner_x, &inner_y,
                              &child);
        frame = device_frame(gdk);
    }
    if (gtk_widget_get_realized(GTK_WIDGET(window_))) {
        gtk_window_get_size(window_, &width, &height);
        width *= scale(), height *= scale();
    }
    const ScreenPoint origin = monitor_layout().origin;
    return {.inner_position = {inner_x - origin.x, inner_y - origin.y},
            .outer_position = {frame.x - origin.x, frame.y - origin.y},
            .inner_size = {uint32_t(width), uint32_t(height)},
            .outer_size = {uint32_t(frame.width), uint32_t(frame.height)}};
}

WindowState X11LensWindow::state() const {
    return {.visible = bool(gtk_widget_get_visible(GTK_WIDGET(window_))),
            .minimized = (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0,
            .maximized = (state_ & GDK_WINDOW_STATE_MAXIMIZED) != 0,
            .fullscreen = (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0};
}

bool X11LensWindow::managed() const {
    // A window manager sets WM_STATE on the windows it manages, and changes or
    // removes it once it has withdrawn one.
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk) return false;
    Display* display = GDK_WINDOW_XDISPLAY(gdk);
    const Atom wm_state = gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(gdk), "WM_STATE");
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, GDK_WINDOW_XID(gdk), wm_state, 0, 1, False, wm_state, &type, &format, &count,
                           &after, &data) != Success)
        return false;
    const bool normal_or_iconic = data && format == 32 && count == 1 && reinterpret_cast<long*>(data)[0] != 0;
    if (data) XFree(data);
    return normal_or_iconic;
}

gboolean X11LensWindow::on_property(GtkWidget*, GdkEventProperty* event, gpointer data) {
    auto* self = static_cast<X11LensWindow*>(data);
    if (self->withdrawing_ && event->atom == gdk_atom_intern_static_string("WM_STATE") && !self->managed())
        self->withdrawn();
    return FALSE;
}

void X11LensWindow::withdrawn() {
    withdrawing_ = false;
    if (withdrawal_timeout_) g_source_remove(std::exchange(withdrawal_timeout_, 0));
    if (std::exchange(show_pending_, false)) map_now();
}

Result<void> X11LensWindow::show() {
    if (withdrawing_) {
        show_pending_ = true;
        return {};
    }
    map_now();
    return {};
}

void X11LensWindow::map_now() {
    gtk_widget_show(GTK_WIDGET(window_));
    // Showing activates: a server timestamp keeps focus-stealing prevention
    // from refusing the request.
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    gtk_window_present_with_time(window_, gdk_x11_get_server_time(gdk));
    // Sent now, not when the loop next waits: the fresh picture's request,
    // answered whole in the same turn, would hold the map back.
    gdk_display_flush(gdk_window_get_display(gdk));
}

Result<void> X11LensWindow::hide() {
    show_pending_ = false;
    if (GtkWidget* content = gtk_bin_get_child(GTK_BIN(window_))) gtk::page_hidden(content);
    const bool wait_for_withdrawal = mapped() && managed();
    gtk_widget_hide(GTK_WIDGET(window_));
    if (wait_for_withdrawal && !withdrawing_) {
        withdrawing_ = true;
        withdrawal_timeout_ = g_timeout_add(
            withdrawal_wait_ms,
            [](gpointer self) {
                static_cast<X11LensWindow*>(self)->withdrawal_timeout_ = 0;
                static_cast<X11LensWindow*>(self)->withdrawn();
                return G_SOURCE_REMOVE;
            },
            this);
    }
    return {};
}

Result<void> X11LensWindow::set_size(PhysicalSize size) {
    width_ = std::max(1, int(size.width));
    height_ = std::max(1, int(size.height));
    fix_size(width_, height_);
    place_hidden();
    return {};
}

Result<void> X11LensWindow::set_position(PhysicalPoint position) {
    const ScreenPoint origin = monitor_layout().origin;
    const int x = position.x + origin.x, y = position.y + origin.y;
    // The page places the window every frame, mostly where it already is;
    // an unchanged place costs the window manager and compositor nothing.
    if (x == x_ && y == y_) return {};
    x_ = x;
    y_ = y;
    gtk_window_move(window_, units(x_), units(y_));
    if (mapped()) move_to_device_place();
    place_hidden();
    return {};
}

Result<void> X11LensWindow::set_ignore_cursor_events(bool ignore) {
    ignore_cursor_events_ = ignore;
    gtk::set_input_passes_through(window_, ignore);
    return {};
}

}  // namespace tessivar::x11
