#pragma once
// Where the pointer is, before a toggle reaches the page: the page captures
// the output under the host's cursor answer, and a Wayland client hears of
// the pointer only over its own surfaces, which are gone while the lens is
// hidden. So a toggle first maps the pointer catchers and waits, briefly, for
// their first pointer event: sway 1.7 and KWin send one at once; sway 1.10
// looks for the surface under the pointer before it places a new one, so
// there the compositor is asked to look again once the catchers are in place.
// Without an event, the compositor's best guess (on sway, the centre of the
// focused output) stands until the first event.
#include <glib.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "pointer_catchers.hpp"
#include "wayland_display.hpp"

namespace tessivar::wayland {

class PointerQuestion {
public:
    // A layout (logical) point, when the compositor can tell one.
    using Guess = std::function<std::optional<std::pair<double, double>>()>;
    // Asks the compositor to send the pointer's enter to the surface now
    // under it, without moving it.
    using Nudge = std::function<void()>;

    // `lens_shown` tells whether the page has shown the lens; `wait_ms` is
    // how long the first event may take.
    PointerQuestion(WaylandDisplay& display, PointerCatchers& catchers, std::function<bool()> lens_shown, Guess guess,
                    Nudge nudge, unsigned wait_ms);
    ~PointerQuestion();
    PointerQuestion(const PointerQuestion&) = delete;
    PointerQuestion& operator=(const PointerQuestion&) = delete;

    // Runs `then` once the pointer is known: at once while the lens is shown,
    // else after the catchers' first event or the wait. Requests that come
    // meanwhile run after it, in order.
    void ask(std::function<void()> then);
    // A pointer event on one of our surfaces.
    void seen();

private:
    static gboolean on_wait_over(gpointer self);
    static gboolean on_unclaimed(gpointer self);
    void answer();

    WaylandDisplay& display_;
    PointerCatchers& catchers_;
    std::function<bool()> lens_shown_;
    Guess guess_;
    Nudge nudge_;
    unsigned wait_ms_;
    std::vector<std::function<void()>> waiting_;
    bool heard_ = false;  // a pointer event came since the catchers were mapped
    guint wait_source_ = 0;
    guint unclaimed_source_ = 0;
};

}  // namespace tessivar::wayland
