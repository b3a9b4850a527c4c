// The commands' real work, apart from the table so that the table can be
// built and fuzzed without a display.
#include "commands.hpp"
#include "screenshot.hpp"

namespace tessivar {

const CommandHost& system_command_host() {
    static const CommandHost host{
        .update_screenshot = [] { return update_screenshot(); },
        .last_screenshot_path = [] { return last_screenshot_path(); },
        .cursor_position = [] { return platform::cursor_position(); },
    };
    return host;
}

}  // namespace tessivar
