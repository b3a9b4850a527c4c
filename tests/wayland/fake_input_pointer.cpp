// The pointer and keys of the KWin tests, through KWin's fake input (KWin's
// headless session has no input device of its own). KWin offers fake input only to
// a program whose installed .desktop file, with this executable's path as
// Exec, asks for org_kde_kwin_fake_input. Reads one command a line and
// answers "ok" once KWin has taken it:
//   move X Y      absolute motion to global (X, Y)
//   wheel STEPS   vertical wheel, STEPS detents (negative: up)
//   click         left button pressed and released
//   keys CODE...  Linux key codes pressed in order, released in reverse
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fake-input-client-protocol.h"

namespace {

// Absolute motion came with version 3, keys with version 4.
constexpr uint32_t needed_version = 4;
org_kde_kwin_fake_input* fake_input = nullptr;

void on_global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= needed_version)
        fake_input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, needed_version));
}

void on_global_remove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener listener{on_global, on_global_remove};

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::cerr << "no Wayland display\n";
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &listener, nullptr);
    wl_display_roundtrip(display);
    if (!fake_input) {
        std::cerr << "KWin offers no fake input (version 4) to this program\n";
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "Tessivar tests", "moving the pointer");
    wl_display_roundtrip(display);
    std::cout << "ready" << std::endl;

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "move") {
            double x = 0, y = 0;
            words >> x >> y;
            org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_double(x),
                                                            wl_fixed_from_double(y));
        } else if (command == "wheel") {
            int steps = 0;
            words >> steps;
            org_kde_kwin_fake_input_axis(fake_input, WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(15 * steps));
        } else if (command == "click") {
            org_kde_kwin_fake_input_button(fake_input, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
            org_kde_kwin_fake_input_button(fake_input, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (command == "keys") {
            std::vector<uint32_t> codes;
            for (uint32_t code = 0; words >> code;) codes.push_back(code);
            for (const uint32_t code : codes)
                org_kde_kwin_fake_input_keyboard_key(fake_input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
            for (auto code = codes.rbegin(); code != codes.rend(); ++code)
                org_kde_kwin_fake_input_keyboard_key(fake_input, *code, WL_KEYBOARD_KEY_STATE_RELEASED);
        } else {
            std::cout << "unknown command" << std::endl;
            continue;
        }
        if (wl_display_roundtrip(display) < 0) return 1;
        std::cout << "ok" << std::endl;
    }
    org_kde_kwin_fake_input_destroy(fake_input);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
}
