#include "commands.hpp"

#include "json_text.hpp"

namespace tessivar {

std::string cursor_location_text(ScreenPoint point) { return std::to_string(point.x) + ";" + std::to_string(point.y); }

CommandAnswer dispatch_command(std::string_view name, const CommandHost& host) {
    if (name == "update_screenshot") return {true, json_string(host.update_screenshot())};
    if (name == "get_screenshot_path") return {true, json_string(host.last_screenshot_path())};
    if (name == "get_mouse_location") return {true, json_string(cursor_location_text(host.cursor_position()))};
    std::string message = "command ";
    message.append(name);
    message.append(" not found");
    return {false, json_string(message)};
}

}  // namespace tessivar
