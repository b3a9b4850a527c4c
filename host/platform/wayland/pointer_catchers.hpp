#pragma once
// While the lens is shown, and from just before a toggle captures: one
// fullscreen, transparent layer surface per output, under the lens, so that
// the pointer's place is known wherever it goes. A Wayland client learns of the pointer only over its own surfaces; the
// price is that clicks outside the lens are ours while it is shown. A wheel
// turned on a catcher goes to the lens: the pointer got there before the
// lens could follow it.
#include <gtk/gtk.h>

#include <functional>
#include <vector>

#include "layer_lens_window.hpp"
#include "wayland_proxy.hpp"

namespace tessivar::wayland {

class PointerCatchers {
public:
    PointerCatchers(PointerSeen pointer_seen, LayerLensWindow& lens, WaylandDisplay& display)
        : pointer_seen_(std::move(pointer_seen)), lens_(lens), display_(display) {}
    ~PointerCatchers() { hide(); }
    PointerCatchers(const PointerCatchers&) = delete;
    PointerCatchers& operator=(const PointerCatchers&) = delete;

    // One catcher on each output there is now; catchers already shown stay,
    // as a catcher mapped again may hear of a resting pointer no more.
    // `in_place` runs once the compositor has every new catcher's first
    // picture, so it may look again for the surface under the pointer.
    void show(std::function<void()> in_place = {});
    // The pointer drawn over the catchers again, once the lens is shown and
    // the toggle's capture taken.
    void show_pointer();
    void hide();
    bool shown() const { return !catchers_.empty(); }

private:
    static void on_painted(GdkFrameClock* clock, gpointer self);
    static void on_synced(void* self, wl_callback*, uint32_t);

    PointerSeen pointer_seen_;
    LayerLensWindow& lens_;
    WaylandDisplay& display_;
    std::vector<GtkWidget*> catchers_;
    // Until each new catcher's first picture is committed: its frame clock
    // and our handler there.
    std::vector<std::pair<GdkFrameClock*, gulong>> unpainted_;
    std::function<void()> in_place_;
    Proxy<wl_callback> sync_;  // the round trip after the last first picture
};

}  // namespace tessivar::wayland
