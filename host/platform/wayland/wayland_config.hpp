#pragma once
// Fixed values of the Wayland shell: how long it waits for the compositor and
// for sway, and for the first pointer event before a toggle goes on.
#include <string_view>

namespace tessivar::wayland {

// Longest wait for the Wayland compositor to answer, a capture's frame included.
inline constexpr int wayland_answer_timeout_ms = 5000;

// How long a toggle waits for the first pointer event on the pointer
// catchers before it goes on: short where the compositor can guess (sway's
// focused output), longer where nothing else tells (KWin sends its event
// about 190 ms after the map). Catchers mapped for a toggle that showed no
// lens go again after pointer_catchers_unclaimed_ms.
inline constexpr unsigned wayland_pointer_wait_ms = 100;
inline constexpr unsigned wayland_pointer_wait_without_guess_ms = 400;
inline constexpr unsigned pointer_catchers_unclaimed_ms = 3000;

// A pointer motion of no distance on sway's current seat: sway looks again
// for the surface under the pointer and sends it the enter.
inline constexpr const char* sway_pointer_nudge = "seat - cursor move 0 0";

// What sway's key binding runs to call the running copy's toggle, where
// installed (package dbus-bin).
inline constexpr std::string_view dbus_send_path = "/usr/bin/dbus-send";

// Longest wait for sway to answer one question on its IPC socket.
inline constexpr int sway_answer_timeout_ms = 2000;

}  // namespace tessivar::wayland
