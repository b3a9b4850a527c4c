// Runs capture commands for the Python tests, one answer line each. Commands
// come from the arguments, or else one per line from stdin:
//   cursor        -> "x;y"
//   index X Y     -> the monitor index at (X, Y)
//   displays      -> "name width height scale" per display, then "end"
//   capture       -> the path update_screenshot returned, a tab, last_screenshot_path
//   last          -> last_screenshot_path, "<" and ">" around it
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.hpp"
#include "display.hpp"
#include "fatal.hpp"
#include "screenshot.hpp"

namespace {

void run(const std::string& line) {
    using namespace tessivar;
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "cursor") {
        std::cout << cursor_location_text(platform::cursor_position()) << '\n';
    } else if (command == "index") {
        ScreenPoint point;
        words >> point.x >> point.y;
        std::cout << platform::monitor_index_at(point) << '\n';
    } else if (command == "displays") {
        auto displays = platform::list_displays();
        if (!displays) fatal("Couldn't find primary display.: " + displays.error().description);
        for (const DisplayDescription& display : *displays)
            std::cout << display.device_name << ' ' << display.width << ' ' << display.height << ' '
                      << display.scale_factor << '\n';
        std::cout << "end\n";
    } else if (command == "capture") {
        const std::string path = update_screenshot();
        std::cout << path << '\t' << last_screenshot_path() << '\n';
    } else if (command == "last") {
        std::cout << '<' << last_screenshot_path() << ">\n";
    } else if (!command.empty()) {
        std::cout << "unknown command " << command << '\n';
    }
    std::cout.flush();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& argument : arguments) run(argument);
    if (!arguments.empty()) return 0;
    for (std::string line; std::getline(std::cin, line);) run(line);
    return 0;
}
