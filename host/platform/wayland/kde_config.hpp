#pragma once
// Fixed values of the KDE Plasma session on Wayland.
#include <string_view>

#include "product.hpp"

namespace tessivar::wayland {

// The component and action names our hotkeys are registered under with KDE's
// global shortcuts (the user can rebind them in System Settings), and the
// longest wait for KWin's screenshot and its pixels.
inline constexpr std::string_view kde_shortcut_component = application_id;
inline constexpr std::string_view kde_shortcut_action = "toggle";
inline constexpr int kwin_screenshot_timeout_ms = 5000;

}  // namespace tessivar::wayland
