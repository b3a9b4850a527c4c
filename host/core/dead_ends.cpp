#include "dead_ends.hpp"

#include <set>

#include "host_config.hpp"
#include "notices.hpp"

namespace tessivar {

std::string hotkey_text(const Hotkey& hotkey) {
    std::string text;
    if (hotkey.modifiers & modifier_control) text += "Ctrl+";
    if (hotkey.modifiers & modifier_alt) text += "Alt+";
    if (hotkey.modifiers & modifier_shift) text += "Shift+";
    if (hotkey.modifiers & modifier_super) text += "Super+";
    return text + std::string(key_name(hotkey.key));
}

std::string dead_end_message(DeadEnd kind, const Hotkey& hotkey) {
    switch (kind) {
        case DeadEnd::hotkey_held:
            return "the hotkey " + hotkey_text(hotkey) +
                   " is held by another program: the lens cannot be opened with it until that program lets it go; "
                   "bind a key of your own to \"tessivar --toggle\" in the desktop's settings instead";
        case DeadEnd::no_tray_host:
            return "no tray host is running (no StatusNotifier watcher and no system tray): the tray icon and its "
                   "Quit cannot be shown; end the program with SIGTERM (kill) or Ctrl+C in its terminal";
        case DeadEnd::no_compositor:
            return "no compositing manager is running: the lens's corners and the emptied lens will be black "
                   "instead of showing the desktop";
        case DeadEnd::toggle_unreachable:
            return "the session bus is out of reach or its name " + std::string(toggle_bus_name) +
                   " is taken: \"tessivar --toggle\" cannot reach this copy";
        case DeadEnd::no_desktop_hotkeys:
            return "this Wayland desktop lets no program take a global hotkey: the lens cannot be opened with "
                   "a key until you bind one to \"tessivar --toggle\" in the desktop's settings";
    }
    return {};
}

void report_dead_end(DeadEnd kind, const Hotkey& hotkey) {
    // Main thread only, like every other host call.
    static std::set<std::string> said;
    const std::string message = dead_end_message(kind, hotkey);
    if (said.insert(message).second) notice(message);
}

}  // namespace tessivar
