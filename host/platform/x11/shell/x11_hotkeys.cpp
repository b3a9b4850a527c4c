#include "x11_hotkeys.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <array>
#include <string>

#include "dead_ends.hpp"

namespace tessivar::x11 {
namespace {

// A grab only matches the exact modifier state, so it is repeated under each
// combination of Caps Lock and Num Lock.
constexpr std::array<unsigned, 4> lock_states{0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned significant_modifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

unsigned x11_modifiers(uint32_t modifiers) {
    unsigned mask = 0;
    if (modifiers & modifier_shift) mask |= ShiftMask;
    if (modifiers & modifier_control) mask |= ControlMask;
    if (modifiers & modifier_alt) mask |= Mod1Mask;
    if (modifiers & modifier_super) mask |= Mod4Mask;
    return mask;
}

constexpr KeyCodes<KeySym> keysyms{
    .letter_a = XK_a,
    .digit_0 = XK_0,
    .f1 = XK_F1,
    .named = {XK_space, XK_Return, XK_Escape, XK_Tab, XK_BackSpace, XK_Delete, XK_Insert, XK_Home, XK_End, XK_Page_Up,
              XK_Page_Down, XK_Up, XK_Down, XK_Left, XK_Right},
};

}  // namespace

X11Hotkeys::X11Hotkeys(GdkDisplay* display) : display_(display) {
    // Detectable auto-repeat: a held key sends presses without releases in
    // between, so a second press while `down` is a repeat.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(GDK_DISPLAY_XDISPLAY(display_), True, &supported);
    gdk_window_add_filter(nullptr, filter, this);
}

X11Hotkeys::~X11Hotkeys() {
    gdk_window_remove_filter(nullptr, filter, this);
    for (const auto& [id, grab] : grabs_) ungrab(grab);
}

Result<void> X11Hotkeys::grab(uint32_t id, const Hotkey& hotkey) {
    Display* x = GDK_DISPLAY_XDISPLAY(display_);
    const KeySym keysym = native_key(hotkey.key, keysyms);
    const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(x, keysym);
    if (keycode == 0) return fail("no key for " + std::string(key_name(hotkey.key)) + " on this keyboard");

    const Grab grab{keycode, x11_modifiers(hotkey.modifiers)};
    gdk_x11_display_error_trap_push(display_);
    for (unsigned lock : lock_states)
        XGrabKey(x, keycode, grab.modifiers | lock, DefaultRootWindow(x), False, GrabModeAsync, GrabModeAsync);
    XSync(x, False);
    if (gdk_x11_display_error_trap_pop(display_) != 0) {
        ungrab(grab);
        // The registration stands without the grab: "tessivar --toggle",
        // bound to another key, still reaches the page's handler.
        report_dead_end(DeadEnd::hotkey_held, hotkey);
        return {};
    }
    grabs_[id] = grab;
    return {};
}

void X11Hotkeys::release(uint32_t id) {
    if (auto found = grabs_.find(id); found != grabs_.end()) {
        ungrab(found->second);
        grabs_.erase(found);
    }
}

void X11Hotkeys::ungrab(const Grab& grab) {
    Display* x = GDK_DISPLAY_XDISPLAY(display_);
    gdk_x11_display_error_trap_push(display_);
    for (unsigned lock : lock_states) XUngrabKey(x, grab.keycode, grab.modifiers | lock, DefaultRootWindow(x));
    XSync(x, False);
    gdk_x11_display_error_trap_pop_ignored(display_);
}

GdkFilterReturn X11Hotkeys::filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
    auto* self = static_cast<X11Hotkeys*>(data);
    const auto* event = static_cast<XEvent*>(xevent);
    if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
    const XKeyEvent& key = event->xkey;
    for (auto& [id, grab] : self->grabs_) {
        if (key.keycode != grab.keycode) continue;
        if (event->type == KeyRelease) {
            grab.down = false;
            continue;
        }
        if ((key.state & significant_modifiers) != grab.modifiers || grab.down) continue;
        grab.down = true;
        if (self->handler_) self->handler_(id);
        return GDK_FILTER_REMOVE;
    }
    return GDK_FILTER_CONTINUE;
}

}  // namespace tessivar::x11
