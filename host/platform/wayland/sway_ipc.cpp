#include "sway_ipc.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "file_descriptor.hpp"
#include "wayland_config.hpp"

namespace tessivar::wayland {

std::optional<std::string> sway_socket() {
    const char* socket = std::getenv("SWAYSOCK");
    if (!socket || !*socket) return std::nullopt;
    return socket;
}
namespace {

constexpr std::string_view ipc_magic = "i3-ipc";
using Deadline = std::chrono::steady_clock::time_point;

// Waits for `fd` to be ready for `events` until `deadline`.
Result<void> ready(int fd, short events, Deadline deadline) {
    for (;;) {
        // Rounded up: a wait cut down to whole milliseconds would give up before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd waiting{fd, events, 0};
        const int got = left.count() > 0 ? poll(&waiting, 1, int(left.count())) : 0;
        if (got > 0) return {};
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(std::string("poll: ") + std::strerror(errno));
        return fail("sway did not answer within " + std::to_string(sway_answer_timeout_ms) + " ms");
    }
}

Result<void> write_all(int fd, const void* data, size_t size, Deadline deadline) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        TRY(ready(fd, POLLOUT, deadline));
        const ssize_t written = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (written <= 0) return fail("sway's socket refused the message");
        bytes += written, size -= size_t(written);
    }
    return {};
}

Result<void> read_all(int fd, void* data, size_t size, Deadline deadline) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        TRY(ready(fd, POLLIN, deadline));
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return fail("sway's answer was cut short");
        bytes += got, size -= size_t(got);
    }
    return {};
}

}  // namespace

Result<nlohmann::json> SwayIpc::ask(SwayMessage type, const std::string& payload) const {
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(sway_answer_timeout_ms);
    platform::FileDescriptor fd{socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (!fd.valid()) return fail(std::string("socket: ") + std::strerror(errno));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket_path_.size() >= sizeof(address.sun_path)) return fail("sway's socket path is too long");
    std::memcpy(address.sun_path, socket_path_.c_str(), socket_path_.size() + 1);
    // A local socket connects at once or not at all, even when non-blocking.
    if (connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return fail("cannot reach sway at " + socket_path_ + ": " + std::strerror(errno));

    std::vector<char> message(ipc_magic.begin(), ipc_magic.end());
    const uint32_t header[2] = {uint32_t(payload.size()), uint32_t(type)};
    message.insert(message.end(), reinterpret_cast<const char*>(header), reinterpret_cast<const char*>(header) + 8);
    message.insert(message.end(), payload.begin(), payload.end());
    TRY(write_all(fd.get(), message.data(), message.size(), deadline));

    std::array<char, 14> reply_header{};
    TRY(read_all(fd.get(), reply_header.data(), reply_header.size(), deadline));
    if (std::string_view(reply_header.data(), ipc_magic.size()) != ipc_magic) return fail("sway sent no answer");
    uint32_t length = 0;
    std::memcpy(&length, reply_header.data() + ipc_magic.size(), sizeof(length));
    if (length > (1u << 20)) return fail("sway's answer is too long");
    std::string reply(length, '\0');
    TRY(read_all(fd.get(), reply.data(), length, deadline));
    auto answer = nlohmann::json::parse(reply, nullptr, false);
    if (answer.is_discarded()) return fail("sway's answer is not JSON: " + reply);
    return answer;
}

Result<void> SwayIpc::run(const std::string& command) const {
    const auto answer = TRY(ask(SwayMessage::run_command, command));
    if (!answer.is_array() || answer.empty() || !answer[0].is_object() || answer[0].value("success", false) != true)
        return fail("sway refused \"" + command + "\": " + answer.dump());
    return {};
}

Result<std::string> SwayIpc::config() const {
    const auto answer = TRY(ask(SwayMessage::get_config, ""));
    if (!answer.is_object() || !answer.contains("config") || !answer["config"].is_string())
        return fail("sway sent no configuration: " + answer.dump());
    return answer["config"].get<std::string>();
}

Result<std::optional<std::pair<double, double>>> SwayIpc::focused_output_centre() const {
    const auto answer = TRY(ask(SwayMessage::get_outputs, ""));
    if (!answer.is_array()) return fail("sway sent no output list: " + answer.dump());
    for (const auto& output : answer) {
        if (!output.is_object() || output.value("focused", false) != true) continue;
        const auto rect = output.find("rect");
        if (rect == output.end() || !rect->is_object()) continue;
        const double x = rect->value("x", 0.0), y = rect->value("y", 0.0);
        return std::optional{std::pair{x + rect->value("width", 0.0) / 2, y + rect->value("height", 0.0) / 2}};
    }
    return std::nullopt;
}

}  // namespace tessivar::wayland
