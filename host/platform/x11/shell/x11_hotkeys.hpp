#pragma once
// System-wide hotkeys on X11: a passive key grab on the root window for the
// combination under every lock-key state, one notification per press.
#include <gdk/gdk.h>

#include <cstdint>
#include <functional>
#include <map>

#include "global_hotkeys.hpp"

namespace tessivar::x11 {

class X11Hotkeys final : public GlobalHotkeys {
public:
    explicit X11Hotkeys(GdkDisplay* display);
    ~X11Hotkeys() override;
    X11Hotkeys(const X11Hotkeys&) = delete;
    X11Hotkeys& operator=(const X11Hotkeys&) = delete;

    void on_press(std::function<void(uint32_t)> handler) { handler_ = std::move(handler); }

    // Fails when the combination has no key on this keyboard. Another
    // client holding it is said on stderr and the registration stands
    // without a grab, for "tessivar --toggle" to press.
    Result<void> grab(uint32_t id, const Hotkey& hotkey) override;
    void release(uint32_t id) override;

private:
    struct Grab {
        unsigned keycode;
        unsigned modifiers;
        bool down = false;  // auto-repeat sends more presses while held
    };

    static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent* event, gpointer self);
    void ungrab(const Grab& grab);

    GdkDisplay* display_;
    std::map<uint32_t, Grab> grabs_;
    std::function<void(uint32_t)> handler_;
};

}  // namespace tessivar::x11
