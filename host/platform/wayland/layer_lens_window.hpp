#pragma once
// The lens window on Wayland: a small OVERLAY layer surface that the
// compositor places on one output by its margins, the only way a Wayland
// client puts a surface at a given place. Hidden by unmapping: a surface
// parked off its output gets no frame callbacks, which stalls GTK's clock.
#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <optional>

#include "host_config.hpp"
#include "shell_window.hpp"
#include "wayland_display.hpp"

namespace tessivar::wayland {

// A pointer event on one of our surfaces, in layout (logical) coordinates.
using PointerSeen = std::function<void(double layout_x, double layout_y)>;

// Sends every pointer event `widget` gets to `seen`, as `corner` (layout
// coordinates of the surface's corner, asked at each event) plus its place;
// an event is dropped while the corner is not known.
void report_pointer(GtkWidget* widget, std::function<std::optional<GdkPoint>()> corner, PointerSeen seen);

// GDK's monitor for the output at `index` of our list. GDK binds the outputs
// in the registry's order, as we do; its monitor geometry cannot tell them
// apart, as GDK 3 loses an output's layout place when the compositor
// configures the output again (it then reads 0,0 from wl_output.geometry).
GdkMonitor* gdk_monitor_of(size_t index);

class LayerLensWindow final : public ShellWindow {
public:
    LayerLensWindow(const WindowDefinition& definition, WaylandDisplay& display, PointerSeen pointer_seen);
    LayerLensWindow(const LayerLensWindow&) = delete;
    LayerLensWindow& operator=(const LayerLensWindow&) = delete;

    void set_content(GtkWidget* web_view);
    // A wheel event that reached another of our surfaces, given to the page
    // as the lens's own, at its middle, unless the lens takes no pointer input.
    // (layout_x, layout_y) is where the pointer is: the event's root
    // coordinates become the lens's own for that place.
    void pass_wheel(const GdkEventScroll& event, double layout_x, double layout_y);

    Result<void> show() override;
    Result<void> hide() override;
    Result<void> set_size(PhysicalSize size) override;
    Result<void> set_position(PhysicalPoint position) override;
    Result<void> set_ignore_cursor_events(bool ignore) override;
    double scale_factor() const override { return scale_; }
    WindowPlacement placement() const override;
    WindowState state() const override;
    std::optional<MonitorInfo> current_monitor() const override;
    // The output the lens is on, or would be on when shown.
    const Output* output() const;

private:
    void apply_place();
    // Commits the margins just set, and asks the compositor to answer once it has.
    void commit_place();
    static gboolean on_place_taken(GtkWidget* widget, GdkEventProperty* event, gpointer self);

    GtkWindow* window_ = nullptr;  // owned by GTK's toplevel list for the whole run
    WaylandDisplay& display_;
    PointerSeen pointer_seen_;
    PhysicalPoint position_;
    int width_ = 0, height_ = 0;  // device pixels
    int scale_ = 1;
    // Where the compositor had the lens, in layout coordinates, when it sent
    // the pointer event now handled: its events count from there, or from an
    // unknown place while none is set. New margins are committed at once,
    // right behind a wl_display.sync: the events the compositor sent before
    // answering it count from the old place, and on sway, which moves the
    // surface as it takes the commit, those after it from the new one.
    // Elsewhere a second sync, asked at the first answer, marks where the new
    // place holds for certain, and events between the two answers are not
    // counted. Each answer puts a mark into GDK's event queue behind the
    // events already read, and the corner changes when GTK hands the mark
    // over.
    std::optional<GdkPoint> layout_corner_;
    GdkPoint pending_corner_{};
    uint32_t syncs_sent_ = 0;
    uint32_t latest_taken_ = 0;                                // the last commit the compositor said it took
    bool moves_at_commit_;                                     // where one answer suffices
    std::deque<std::pair<uint32_t, GdkPoint>> corners_asked_;  // by sync, oldest first
    bool ignore_cursor_events_ = false;
    GtkWidget* content_ = nullptr;
};

}  // namespace tessivar::wayland
