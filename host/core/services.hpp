#pragma once
// The service table: every shell service the page may call, one entry each.
// An entry names its group and operation and runs its own handler, which
// parses its arguments and answers with a JSON value or a failure; nothing
// falls through to a neighbour. The permission gate is this table's keys.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "host_config.hpp"
#include "hotkey.hpp"
#include "result.hpp"
#include "shell_platform.hpp"

namespace tessivar {

// What the services remember between requests.
struct ServiceState {
    struct Registration {
        uint32_t id;
        std::string text;  // as the page registered it; sent back on each press
    };
    std::map<std::pair<uint32_t, Key>, Registration> hotkeys;  // keyed by the combination
    uint32_t next_hotkey_id = 1;
    std::map<std::string, std::set<uint64_t>, std::less<>> listeners;  // event name → listener ids
    uint64_t next_listener_id = 1;
};

// Delivers an event to the page; empty until a web view is connected. Each
// transport carries it its own way: WebKitGTK runs page_event_script, WebView2
// posts page_event_json down the channel that carries the replies.
using PageEventSink = std::function<void(std::string_view name, const nlohmann::json& payload)>;

// Everything a handler may touch.
struct ServiceContext {
    ShellPlatform& platform;
    const HostConfig& config;
    ServiceState& state;
    const PageEventSink& deliver_event;
};

using ServiceHandler = Result<nlohmann::json> (*)(ServiceContext& context, const nlohmann::json& args);

struct ServiceEntry {
    std::string_view group;
    std::string_view op;
    ServiceHandler handler;
};

std::span<const ServiceEntry> service_table();

// The entry for `group`.`op`, compared byte for byte; nullptr when the page
// may not call it.
const ServiceEntry* find_service(std::string_view group, std::string_view op);

}  // namespace tessivar
