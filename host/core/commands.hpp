#pragma once
// The host command table: the only handler of page commands.
#include <functional>
#include <string>
#include <string_view>

#include "display.hpp"

namespace tessivar {

// What a command request is completed with: a JSON value, resolving or
// rejecting the page's call.
struct CommandAnswer {
    bool resolved = false;
    std::string json;
};

// What the three commands run: the capture pipeline and the cursor query,
// unless a test gives its own.
struct CommandHost {
    std::function<std::string()> update_screenshot;
    std::function<std::string()> last_screenshot_path;
    std::function<ScreenPoint()> cursor_position;
};

const CommandHost& system_command_host();

// Runs the command `name` at once and answers it. Commands take no arguments.
CommandAnswer dispatch_command(std::string_view name, const CommandHost& host = system_command_host());

// "x;y" in decimal, "-" only in front of negative numbers.
std::string cursor_location_text(ScreenPoint point);

}  // namespace tessivar
