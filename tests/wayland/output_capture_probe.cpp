// The Wayland shell's display services on a connection of their own, for the
// Python tests: it reads nothing from the compositor between its commands, so
// a test can change the outputs while the compositor's news of it waits.
//   outputs          -> "name width height" per output, then "end"
//   capture NAME W H -> "captured W H" for the whole W x H output, or
//                       "failed: " and the reason
// One command per line on stdin, one answer each.
#include <wayland-client.h>

#include <iostream>
#include <sstream>
#include <string>

#include "screencopy.hpp"
#include "wayland_display.hpp"

int main() {
    using namespace tessivar::wayland;
    wl_display* connection = wl_display_connect(nullptr);
    if (!connection) {
        std::cerr << "no Wayland compositor to connect to\n";
        return 1;
    }
    auto outputs = Outputs::connect(connection);
    if (!outputs) {
        std::cerr << outputs.error().description << '\n';
        return 1;
    }
    {
        Screencopy capture(**outputs);
        WaylandDisplay display(**outputs, capture);
        for (std::string line; std::getline(std::cin, line);) {
            std::istringstream words(line);
            std::string command, name;
            int32_t width = 0, height = 0;
            words >> command >> name >> width >> height;
            if (command == "outputs") {
                const auto listed = display.list_displays();
                if (listed)
                    for (const auto& output : *listed)
                        std::cout << output.device_name << ' ' << output.width << ' ' << output.height << '\n';
                std::cout << "end" << std::endl;
            } else if (command == "capture") {
                const auto frame =
                    display.grab_display_area({name, uint32_t(width), uint32_t(height), 1.0f}, 0, 0, width, height);
                if (frame)
                    std::cout << "captured " << frame->width << ' ' << frame->height << std::endl;
                else
                    std::cout << "failed: " << frame.error().description << std::endl;
            }
        }
    }
    outputs->reset();
    wl_display_disconnect(connection);
}
