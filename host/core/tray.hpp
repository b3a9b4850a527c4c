#pragma once
#include <string>

namespace tessivar {

struct TrayEvent {
    enum class Kind { menu_item_click, left_click, right_click, double_click };
    Kind kind;
    std::string item_id;  // for menu_item_click
};

// "Quit" ends the process with status 0; every other event does nothing.
void on_tray_event(const TrayEvent& event);

// Removes the tray icons (failures ignored) and ends the process at once: the
// window is not closed and the event loop is not left.
[[noreturn]] void exit_application(int status);

namespace platform {
// Implemented by the shell: take every tray icon it added off the tray.
void remove_tray_icons() noexcept;
}  // namespace platform

}  // namespace tessivar
