// libFuzzer target over the bridge: request JSON → the service table → each
// handler's arguments → shortcut parsing → the handlers, against a recording
// platform. Whatever arrives, every request gets exactly one well-formed
// reply, and a refused service never reaches the platform.
//
// The input is split at newlines into requests sent one after another to one
// bridge, so that registrations, listeners and events meet each other. A line
// starting with "!" comes from another origin; "#N" presses hotkey N.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge.hpp"
#include "hotkey.hpp"
#include "page_event.hpp"
#include "permission_gate.hpp"
#include "recording_platform.hpp"

using namespace tessivar;
using nlohmann::json;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

const CommandHost& fake_commands() {
    static const CommandHost host{
        .update_screenshot = [] { return std::string("C:\\Temp\\screenshot.png"); },
        .last_screenshot_path = [] { return std::string("C:\\Temp\\screenshot.png"); },
        .cursor_position = [] { return ScreenPoint{-1, 2}; },
    };
    return host;
}

// A refused or malformed request must leave the platform as it was.
bool may_act(std::string_view line) {
    const json request = json::parse(line, nullptr, false);
    if (!request.is_object()) return false;
    const auto group = request.find("service");
    const auto op = request.find("op");
    return group != request.end() && group->is_string() && op != request.end() && op->is_string() &&
           service_permitted(group->get<std::string>(), op->get<std::string>());
}

void send(Bridge& bridge, RecordingPlatform& platform, std::string_view line) {
    if (line.starts_with('#')) {
        bridge.on_hotkey(uint32_t(std::strtoul(std::string(line.substr(1)).c_str(), nullptr, 10)));
        return;
    }
    const bool foreign = line.starts_with('!');
    const std::string_view origin = foreign ? std::string_view("http://evil.example") : page_origin;
    const size_t calls_before = platform.calls.size();
    const json reply = json::parse(bridge.handle(origin, foreign ? line.substr(1) : line), nullptr, false);
    check(reply.is_object() && reply.size() == 2 && reply.contains("ok") && reply["ok"].is_boolean());
    check(reply.contains(reply["ok"].get<bool>() ? "value" : "error"));
    if (foreign || !may_act(line)) check(platform.calls.size() == calls_before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Shortcut texts on their own, too: parsed or refused, never more.
    if (const auto hotkey = parse_hotkey(input)) check(!key_name(hotkey->key).empty());

    RecordingPlatform platform;
    const HostConfig config;
    Bridge bridge(platform, config, fake_commands());
    size_t scripts = 0;
    bridge.connect_page([&scripts](std::string_view name, const nlohmann::json& payload) {
        const std::string script = page_event_script(name, payload);
        check(script.starts_with("window.__tessivar__ && window.__tessivar__.emit({"));
        ++scripts;
    });
    std::string_view rest = input;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        send(bridge, platform, rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return 0;
}
