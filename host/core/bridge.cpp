#include "bridge.hpp"

#include "json_text.hpp"

namespace tessivar {
namespace {

using nlohmann::json;

std::string resolved(const json& value) { return json_text({{"ok", true}, {"value", value}}); }
std::string rejected(const json& value) { return json_text({{"ok", false}, {"error", value}}); }

// The member `key` when it is a string.
const std::string* text_member(const json& request, const char* key) {
    const auto found = request.find(key);
    return found != request.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

}  // namespace

std::string Bridge::handle(std::string_view origin, std::string_view request_json) {
    if (origin != config_.origins.page_origin) return rejected("not permitted: requests from " + std::string(origin));
    const json request = json::parse(request_json, nullptr, false);
    if (!request.is_object()) return rejected("malformed request");

    if (request.contains("command")) {
        const std::string* name = text_member(request, "command");
        if (!name) return rejected("malformed request");
        // Arguments are never read: every command takes none.
        const CommandAnswer answer = dispatch_command(*name, commands_);
        return (answer.resolved ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)") + answer.json + "}";
    }

    const std::string* group = text_member(request, "service");
    const std::string* op = text_member(request, "op");
    if (!group || !op) return rejected("malformed request");
    const ServiceEntry* entry = find_service(*group, *op);
    if (!entry) return rejected("not permitted: " + *group + "." + *op);

    static const json no_args = json::object();
    const auto args = request.find("args");
    const json& arguments = args != request.end() && args->is_object() ? *args : no_args;
    ServiceContext context{platform_, config_, state_, deliver_event_};
    const Result<json> answer = entry->handler(context, arguments);
    return answer ? resolved(*answer) : rejected(answer.error().description);
}

void Bridge::forget_page() {
    for (const auto& [slot, registration] : state_.hotkeys) platform_.unregister_hotkey(registration.id);
    state_.hotkeys.clear();
    state_.listeners.clear();
}

void Bridge::on_hotkey(uint32_t id) {
    for (const auto& [slot, registration] : state_.hotkeys) {
        if (registration.id != id) continue;
        if (deliver_event_) deliver_event_("global_shortcut", registration.text);
        return;
    }
}

bool Bridge::accepts_toggle() const { return state_.hotkeys.contains({toggle_hotkey.modifiers, toggle_hotkey.key}); }

bool Bridge::on_toggle_request() {
    const auto found = state_.hotkeys.find({toggle_hotkey.modifiers, toggle_hotkey.key});
    if (found == state_.hotkeys.end()) return false;
    on_hotkey(found->second.id);
    return true;
}

}  // namespace tessivar
