#pragma once
// The situations in which the program runs on but cannot do part of its job.
// Nobody reads the page's console, so each is said on stderr, once per run.
#include <string>
#include <string_view>

#include "hotkey.hpp"

namespace tessivar {

enum class DeadEnd {
    hotkey_held,         // another program holds the toggle hotkey
    no_tray_host,        // nothing shows tray icons: Quit is unreachable
    no_compositor,       // no per-pixel transparency: black corners and a black emptied lens
    toggle_unreachable,  // `tessivar --toggle` cannot reach this copy
    no_desktop_hotkeys,  // the Wayland desktop lets no program take a hotkey
};

// The text for `kind`; `hotkey` names the combination of hotkey_held.
std::string dead_end_message(DeadEnd kind, const Hotkey& hotkey = {});

// Writes the message on stderr unless the same one was already written.
void report_dead_end(DeadEnd kind, const Hotkey& hotkey = {});

// "Ctrl+Alt+A": modifiers in a fixed order, then the key.
std::string hotkey_text(const Hotkey& hotkey);

}  // namespace tessivar
