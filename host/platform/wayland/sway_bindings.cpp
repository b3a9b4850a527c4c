#include "sway_bindings.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "file_descriptor.hpp"
#include "host_config.hpp"
#include "this_executable.hpp"

namespace tessivar::wayland {
namespace {

constexpr std::string_view ipc_magic = "i3-ipc";
constexpr uint32_t run_command = 0;

// xkb's names for the named keys, in Key order from Key::space.
constexpr std::array<std::string_view, named_key_count> named_keys{"space",  "Return", "Escape", "Tab",  "BackSpace",
                                                                   "Delete", "Insert", "Home",   "End",  "Prior",
                                                                   "Next",   "Up",     "Down",   "Left", "Right"};

bool write_all(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written, size -= size_t(written);
    }
    return true;
}

bool read_all(int fd, void* data, size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got, size -= size_t(got);
    }
    return true;
}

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

SwayBindings::SwayBindings(std::string socket_path) : socket_path_(std::move(socket_path)) {}

SwayBindings::~SwayBindings() { release_all(); }

Result<void> SwayBindings::run(const std::string& command) {
    platform::FileDescriptor fd{socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (!fd.valid()) return fail(std::string("socket: ") + std::strerror(errno));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket_path_.size() >= sizeof(address.sun_path)) return fail("sway's socket path is too long");
    std::memcpy(address.sun_path, socket_path_.c_str(), socket_path_.size() + 1);
    if (connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return fail("cannot reach sway at " + socket_path_ + ": " + std::strerror(errno));

    std::vector<char> message(ipc_magic.begin(), ipc_magic.end());
    const uint32_t header[2] = {uint32_t(command.size()), run_command};
    message.insert(message.end(), reinterpret_cast<const char*>(header), reinterpret_cast<const char*>(header) + 8);
    message.insert(message.end(), command.begin(), command.end());
    if (!write_all(fd.get(), message.data(), message.size())) return fail("sway's socket refused the command");

    std::array<char, 14> reply_header{};
    if (!read_all(fd.get(), reply_header.data(), reply_header.size()) ||
        std::string_view(reply_header.data(), ipc_magic.size()) != ipc_magic)
        return fail("sway sent no answer");
    uint32_t length = 0;
    std::memcpy(&length, reply_header.data() + ipc_magic.size(), sizeof(length));
    if (length > (1u << 20)) return fail("sway's answer is too long");
    std::string reply(length, '\0');
    if (!read_all(fd.get(), reply.data(), length)) return fail("sway's answer was cut short");
    const auto answer = nlohmann::json::parse(reply, nullptr, false);
    if (!answer.is_array() || answer.empty() || !answer[0].is_object() || answer[0].value("success", false) != true)
        return fail("sway refused \"" + command + "\": " + reply);
    return {};
}

Result<void> SwayBindings::grab(uint32_t id, const Hotkey& hotkey) {
    if (socket_path_.empty()) {
        if (!std::exchange(said_unsupported_, true))
            std::fprintf(stderr,
                         "this Wayland compositor lets no program take a global hotkey: bind a key to "
                         "\"tessivar --toggle\" in its settings\n");
        return {};
    }
    const auto combination = sway_key_combination(hotkey);
    if (!combination) return fail("sway has no name for this key");
    const auto command = toggle_command();
    if (!command)
        return fail(
            "this executable's path cannot go into a sway binding as it is; bind a key to "
            "\"tessivar --toggle\" in sway's configuration");
    if (auto ran = run("bindsym " + *combination + " exec " + *command); !ran) return ran;
    bound_[id] = *combination;
    return {};
}

void SwayBindings::release(uint32_t id) {
    const auto found = bound_.find(id);
    if (found == bound_.end()) return;
    (void)run("unbindsym " + found->second);
    bound_.erase(found);
}

void SwayBindings::release_all() {
    while (!bound_.empty()) release(bound_.begin()->first);
}

}  // namespace tessivar::wayland
