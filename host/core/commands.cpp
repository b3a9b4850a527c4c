#include "commands.hpp"

#include <nlohmann/json.hpp>

#include "screenshot.hpp"

namespace tessivar {

std::string json_string(std::string_view text) {
    // Names arrive from the page unchecked; replacement keeps invalid UTF-8
    // from turning a rejection into an exception.
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string cursor_location_text(ScreenPoint point) { return std::to_string(point.x) + ";" + std::to_string(point.y); }

CommandAnswer dispatch_command(std::string_view name) {
    if (name == "update_screenshot") return {true, json_string(update_screenshot())};
    if (name == "get_screenshot_path") return {true, json_string(last_screenshot_path())};
    if (name == "get_mouse_location") return {true, json_string(cursor_location_text(platform::cursor_position()))};
    std::string message = "command ";
    message.append(name);
    message.append(" not found");
    return {false, json_string(message)};
}

}  // namespace tessivar
