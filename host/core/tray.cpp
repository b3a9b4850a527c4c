#include "tray.hpp"

#include <cstdio>
#include <cstdlib>

#include "host_config.hpp"

namespace tessivar {

void on_tray_event(const TrayEvent& event) {
    if (event.kind == TrayEvent::Kind::menu_item_click && event.item_id == quit_item_id) exit_application(0);
}

void exit_application(int status) {
    platform::remove_tray_icons();
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace tessivar
