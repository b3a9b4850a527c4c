#pragma once
// The host command table: the only handler of page commands.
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

// Runs the command `name` at once and answers it. Arguments are never read.
CommandAnswer dispatch_command(std::string_view name);

// "x;y" in decimal, "-" only in front of negative numbers.
std::string cursor_location_text(ScreenPoint point);

// `text` as one JSON string value.
std::string json_string(std::string_view text);

}  // namespace tessivar
