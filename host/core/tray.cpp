#include "tray.hpp"

#include "exit_path.hpp"
#include "host_config.hpp"

namespace tessivar {

void on_tray_event(const TrayEvent& event) {
    if (event.kind == TrayEvent::Kind::menu_item_click && event.item_id == quit_item_id) exit_application(0);
}

}  // namespace tessivar
