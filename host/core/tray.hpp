#pragma once
#include <string>

namespace tessivar {

struct TrayEvent {
    enum class Kind { menu_item_click, left_click, right_click, double_click };
    Kind kind;
    std::string item_id;  // for menu_item_click
};

// "Quit" ends the process with status 0 (exit_application); every other
// event does nothing.
void on_tray_event(const TrayEvent& event);

}  // namespace tessivar
