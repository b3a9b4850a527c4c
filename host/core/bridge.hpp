#pragma once
// The page's requests, as they arrive through the web view's message channel:
// host commands go to dispatch_command, shell services pass the permission
// gate and reach the platform shell. Every request gets exactly one reply,
// {"ok": true, "value": V} or {"ok": false, "error": V}.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell.hpp"

namespace tessivar {

class Bridge {
public:
    explicit Bridge(Shell& shell) : shell_(shell) {}

    // `origin` is the origin of the document that sent the request, as the
    // web view reports it; only the page's own origin is served.
    std::string handle(std::string_view origin, std::string_view request_json);

    // The shell calls this once per press of a registered hotkey.
    void on_hotkey(uint32_t id);

private:
    struct Registered {
        uint32_t id;
        std::string text;  // as the page registered it; sent back on press
    };

    nlohmann::json window_service(std::string_view op, const nlohmann::json& args);
    nlohmann::json hotkey_service(std::string_view op, const nlohmann::json& args);
    nlohmann::json event_service(std::string_view op, const nlohmann::json& args);
    nlohmann::json service(std::string_view group, std::string_view op, const nlohmann::json& args);
    void register_hotkey(const std::string& text);
    void unregister_hotkey(const std::string& text);

    Shell& shell_;
    std::map<std::string, Registered> hotkeys_;  // keyed by the normalised combination
    uint32_t next_hotkey_id_ = 1;
    std::map<std::string, std::set<uint64_t>> listeners_;
    uint64_t next_listener_id_ = 1;
};

}  // namespace tessivar
