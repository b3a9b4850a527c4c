#include "sway_bindings.hpp"

#include <unistd.h>

#include <array>
#include <cstring>
#include <string_view>

#include "dead_ends.hpp"
#include "host_config.hpp"
#include "sway_config.hpp"
#include "this_executable.hpp"
#include "wayland_config.hpp"

namespace tessivar::wayland {
namespace {

// xkb's names for the named keys, in Key order from Key::space.
constexpr std::array<std::string_view, named_key_count> named_keys{"space",  "Return", "Escape", "Tab",  "BackSpace",
                                                                   "Delete", "Insert", "Home",   "End",  "Prior",
                                                                   "Next",   "Up",     "Down",   "Left", "Right"};

// The command sway runs for the binding. dbus-send asks the toggle service
// directly, in a few milliseconds, where "tessivar --toggle" would first load
// every library the program links, about half a second. It waits for the
// answer: the service asks the bus who sent the call, which a sender already
// gone cannot tell. Without dbus-send, this executable: only a path sway's
// command parser and the shell take literally, so no path can change what the
// binding runs.
std::optional<std::string> toggle_command() {
    if (access(std::string(dbus_send_path).c_str(), X_OK) == 0)
        return std::string(dbus_send_path) +
               " --session --print-reply --type=method_call --dest=" + std::string(toggle_bus_name) + " " +
               std::string(toggle_object_path) + " " + std::string(toggle_bus_name) + "." + std::string(toggle_method);
    const auto executable = this_executable();
    if (!executable) return std::nullopt;
    for (const char c : *executable)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._+-", c))) return std::nullopt;
    return *executable + " --toggle";
}

}  // namespace

std::optional<std::string> sway_key_combination(const Hotkey& hotkey) {
    std::string combination;
    constexpr std::pair<Modifier, std::string_view> modifiers[] = {
        {modifier_control, "ctrl"}, {modifier_alt, "alt"}, {modifier_shift, "shift"}, {modifier_super, "mod4"}};
    for (const auto& [modifier, name] : modifiers)
        if (hotkey.modifiers & modifier) combination += std::string(name) + "+";
    const unsigned offset = key_offset(hotkey.key);
    switch (key_run(hotkey.key)) {
        case KeyRun::letter:
            return combination + char('a' + offset);
        case KeyRun::digit:
            return combination + char('0' + offset);
        case KeyRun::function:
            return combination + "F" + std::to_string(offset + 1);
        case KeyRun::named:
            return combination + std::string(named_keys[offset]);
    }
    return std::nullopt;
}

SwayBindings::SwayBindings(std::string socket_path) : ipc_(std::move(socket_path)) {}

SwayBindings::~SwayBindings() { release_all(); }

Result<void> SwayBindings::grab(uint32_t id, const Hotkey& hotkey) {
    const auto combination = sway_key_combination(hotkey);
    if (!combination) return fail("sway has no name for this key");
    const auto config = TRY(ipc_.config());
    if (sway_config_binding(config, *combination)) {
        // The user's own binding stays. The registration stands without ours:
        // "tessivar --toggle", bound to another key, still reaches the page.
        report_dead_end(DeadEnd::hotkey_held, hotkey);
        return {};
    }
    const auto command = toggle_command();
    if (!command)
        return fail(
            "this executable's path cannot go into a sway binding as it is; bind a key to "
            "\"tessivar --toggle\" in sway's configuration");
    TRY(ipc_.run("bindsym " + *combination + " exec " + *command));
    bound_[id] = *combination;
    return {};
}

void SwayBindings::release(uint32_t id) {
    const auto found = bound_.find(id);
    if (found == bound_.end()) return;
    // A configuration reloaded meanwhile may bind the combination now: that
    // binding is put back rather than removed with ours.
    const auto config = ipc_.config();
    const auto theirs = config ? sway_config_binding(*config, found->second) : std::nullopt;
    (void)ipc_.run(theirs ? "bindsym " + found->second + " " + *theirs : "unbindsym " + found->second);
    bound_.erase(found);
}

void SwayBindings::release_all() {
    while (!bound_.empty()) release(bound_.begin()->first);
}

}  // namespace tessivar::wayland
