#pragma once
// The lens window on GTK: a borderless, per-pixel transparent, always-on-top
// toplevel holding the web view, plus the monitor queries the page makes.
#include <gtk/gtk.h>

#include <functional>

#include "host_config.hpp"
#include "shell.hpp"
#include "x11_hotkeys.hpp"

namespace tessivar::gtk {

class LensWindow final : public Shell {
public:
    // Creates the window hidden, at its initial size, centred on the monitor
    // nearest to it.
    explicit LensWindow(const WindowDefinition& definition);

    GtkWindow* window() const { return window_; }
    void set_content(GtkWidget* web_view);
    void set_page_sink(std::function<void(const std::string&)> sink) { page_sink_ = std::move(sink); }
    X11Hotkeys& hotkeys() { return hotkeys_; }

    double scale_factor() override;
    PhysicalPoint inner_position() override;
    PhysicalPoint outer_position() override;
    PhysicalSize inner_size() override;
    PhysicalSize outer_size() override;
    bool is_fullscreen() override;
    bool is_minimized() override;
    bool is_maximized() override;
    bool is_decorated() override;
    bool is_resizable() override;
    bool is_visible() override;
    std::string title() override;
    Theme theme() override;
    Result<void> show() override;
    Result<void> hide() override;
    Result<void> set_inner_size(PhysicalSize size) override;
    Result<void> set_outer_position(PhysicalPoint position) override;
    Result<void> set_ignore_cursor_events(bool ignore) override;
    std::optional<MonitorInfo> current_monitor() override;
    std::optional<MonitorInfo> primary_monitor() override;
    std::vector<MonitorInfo> available_monitors() override;
    Result<void> grab_hotkey(uint32_t id, const Hotkey& hotkey) override;
    void release_hotkey(uint32_t id) override;
    Result<void> open_address(const std::string& address) override;
    void deliver_to_page(const std::string& event_json) override;
    std::string shell_version() override;

private:
    static gboolean on_map(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
    void fix_size(int width, int height);
    void place_hidden();

    WindowDefinition definition_;
    GtkWindow* window_ = nullptr;  // owned by GTK's toplevel list for the whole run
    X11Hotkeys hotkeys_;
    std::function<void(const std::string&)> page_sink_;
    // Where the page last put the window, in GTK units; re-applied after each
    // map because window managers may place a window anew when it is shown.
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    GdkWindowState state_ = GdkWindowState(0);
    bool ignore_cursor_events_ = false;
};

}  // namespace tessivar::gtk
