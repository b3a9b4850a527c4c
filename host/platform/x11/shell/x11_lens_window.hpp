#pragma once
// The lens window on GTK: a borderless, per-pixel transparent, always-on-top
// toplevel that will hold the web view. Positions it takes and reports are
// virtual-screen coordinates.
#include <gtk/gtk.h>

#include "host_config.hpp"
#include "shell_window.hpp"

namespace tessivar::x11 {

class X11LensWindow final : public ShellWindow {
public:
    // Creates the window hidden, at its initial size, centred on the monitor
    // nearest to it. Lives, like every GTK toplevel, until the process ends.
    explicit X11LensWindow(const WindowDefinition& definition);
    X11LensWindow(const X11LensWindow&) = delete;
    X11LensWindow& operator=(const X11LensWindow&) = delete;

    // Puts the web view in and gives it the keyboard focus.
    void set_content(GtkWidget* web_view);

    Result<void> show() override;
    Result<void> hide() override;
    Result<void> set_size(PhysicalSize size) override;
    Result<void> set_position(PhysicalPoint outer_position) override;
    Result<void> set_ignore_cursor_events(bool ignore) override;
    double scale_factor() const override { return scale(); }
    WindowPlacement placement() const override;
    WindowState state() const override;
    std::optional<MonitorInfo> current_monitor() const override;

    // Where the page put the window (root coordinates, device pixels), also while hidden.
    GdkRectangle area() const { return {x_, y_, width_, height_}; }

    // Device pixels per GTK unit and per CSS pixel of the page: GDK's scale
    // (GDK_SCALE, or the desktop's setting), the same for every monitor on X11.
    int scale() const;

private:
    static gboolean on_map(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
    static gboolean on_property(GtkWidget* widget, GdkEventProperty* event, gpointer self);
    void map_now();
    void withdrawn();
    bool managed() const;
    int units(int device) const;  // device pixels → GTK units, rounded
    void fix_size(int device_width, int device_height);
    void place_hidden();
    void move_to_device_place();
    bool mapped() const;

    GtkWindow* window_ = nullptr;  // owned by GTK's toplevel list for the whole run
    // Where the page last put the window, in device pixels of the root window;
    // re-applied after each map because window managers may place a window
    // anew when it is shown.
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    GdkWindowState state_ = GdkWindowState(0);
    // A window manager that has not finished withdrawing the window would take
    // a new map request for the old window and drop it: a show waits for it.
    bool withdrawing_ = false;
    bool show_pending_ = false;
    guint withdrawal_timeout_ = 0;
    bool ignore_cursor_events_ = false;
};

}  // namespace tessivar::x11
