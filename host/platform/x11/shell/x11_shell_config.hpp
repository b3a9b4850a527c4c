#pragma once
// Fixed values of the X11 shell.

namespace tessivar::x11 {

// Longest wait for the window manager to finish withdrawing the hidden lens
// window before a show maps it again, for one that never says it has.
inline constexpr unsigned withdrawal_wait_ms = 250;

}  // namespace tessivar::x11
