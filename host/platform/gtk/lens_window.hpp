#pragma once
// The lens window on GTK: a borderless, per-pixel transparent, always-on-top
// toplevel that will hold the web view. Positions it takes and reports are
// virtual-screen coordinates.
#include <gtk/gtk.h>

#include "host_config.hpp"
#include "result.hpp"
#include "shell_platform.hpp"

namespace tessivar::gtk {

class LensWindow {
public:
    // Creates the window hidden, at its initial size, centred on the monitor
    // nearest to it. Lives, like every GTK toplevel, until the process ends.
    explicit LensWindow(const WindowDefinition& definition);
    LensWindow(const LensWindow&) = delete;
    LensWindow& operator=(const LensWindow&) = delete;

    // Puts the web view in and gives it the keyboard focus.
    void set_content(GtkWidget* web_view);

    Result<void> show();
    Result<void> hide();
    Result<void> set_size(PhysicalSize size);
    Result<void> set_position(PhysicalPoint outer_position);
    Result<void> set_ignore_cursor_events(bool ignore);
    WindowPlacement placement() const;
    WindowState state() const;

    // Where the page put the window (root coordinates), also while hidden.
    GdkRectangle area() const { return {x_, y_, width_, height_}; }

private:
    static gboolean on_map(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
    void fix_size(int width, int height);
    void place_hidden();
    bool mapped() const;

    GtkWindow* window_ = nullptr;  // owned by GTK's toplevel list for the whole run
    // Where the page last put the window, in GTK units; re-applied after each
    // map because window managers may place a window anew when it is shown.
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    GdkWindowState state_ = GdkWindowState(0);
    bool ignore_cursor_events_ = false;
};

}  // namespace tessivar::gtk
