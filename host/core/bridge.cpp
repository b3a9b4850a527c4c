#include "bridge.hpp"

#include <cmath>
#include <stdexcept>

#include "commands.hpp"
#include "host_config.hpp"
#include "permission_gate.hpp"
#include "shell_open.hpp"

namespace tessivar {
namespace {

using nlohmann::json;

// A request the bridge answers with a rejection; the text is the reply.
struct Rejected : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string reply(bool ok, const json& value) {
    return json{{"ok", ok}, {ok ? "value" : "error", value}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

json point(PhysicalPoint p) { return {{"x", p.x}, {"y", p.y}}; }
json size(PhysicalSize s) { return {{"width", s.width}, {"height", s.height}}; }

json monitor(const std::optional<MonitorInfo>& m) {
    if (!m) return nullptr;
    return {{"name", m->name},
            {"position", point(m->position)},
            {"size", size(m->size)},
            {"scale_factor", m->scale_factor}};
}

// Logical pixels → physical, halves rounded away from zero.
int64_t to_physical(const json& args, const char* key, double scale_factor) {
    if (!args.contains(key) || !args[key].is_number()) throw Rejected(std::string("invalid argument: ") + key);
    const double value = args[key].get<double>() * scale_factor;
    if (!std::isfinite(value) || std::fabs(value) > 1e9) throw Rejected(std::string("invalid argument: ") + key);
    return std::llround(value);
}

std::string text_arg(const json& args, const char* key) {
    if (!args.contains(key) || !args[key].is_string()) throw Rejected(std::string("invalid argument: ") + key);
    return args[key].get<std::string>();
}

void check(const Result<void>& result) {
    if (!result) throw Rejected(result.error().description);
}

std::string normalised(const Hotkey& hotkey) { return std::to_string(hotkey.modifiers) + "+" + hotkey.key; }

}  // namespace

std::string Bridge::handle(std::string_view origin, std::string_view request_json) {
    if (origin != page_origin) return reply(false, "not permitted: requests from " + std::string(origin));
    const json request = json::parse(request_json, nullptr, false);
    if (!request.is_object()) return reply(false, "malformed request");
    const json no_args = json::object();
    const json& args = request.contains("args") && request["args"].is_object() ? request["args"] : no_args;

    if (request.contains("command")) {
        if (!request["command"].is_string()) return reply(false, "malformed request");
        // Arguments are never read: every command takes none.
        const CommandAnswer answer = dispatch_command(request["command"].get_ref<const std::string&>());
        return (answer.resolved ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)") + answer.json + "}";
    }
    if (!request.contains("service") || !request["service"].is_string() || !request.contains("op") ||
        !request["op"].is_string())
        return reply(false, "malformed request");
    const auto& group = request["service"].get_ref<const std::string&>();
    const auto& op = request["op"].get_ref<const std::string&>();
    if (!service_permitted(group, op)) return reply(false, "not permitted: " + group + "." + op);
    try {
        return reply(true, service(group, op, args));
    } catch (const Rejected& rejected) {
        return reply(false, rejected.what());
    } catch (const json::exception& error) {
        return reply(false, std::string("invalid arguments: ") + error.what());
    }
}

json Bridge::service(std::string_view group, std::string_view op, const json& args) {
    if (group == "window") {
        if (args.contains("label") && args["label"] != HostConfig{}.window.label)
            throw Rejected("window not found: " + args["label"].dump());
        return window_service(op, args);
    }
    if (group == "global_shortcut") return hotkey_service(op, args);
    if (group == "event") return event_service(op, args);
    if (group == "shell") {
        const std::string address = text_arg(args, "path");
        if (!shell_open_allowed(address)) throw Rejected("not permitted: shell.open of this address");
        check(shell_.open_address(address));
        return nullptr;
    }
    if (group == "app") {
        const HostConfig config;
        if (op == "version") return config.version;
        if (op == "name") return config.product_name;
        return shell_.shell_version();
    }
    // Notifications: the program shows none, so permission is simply granted.
    return op == "request_permission" ? json("granted") : json(true);
}

json Bridge::window_service(std::string_view op, const json& args) {
    Shell& w = shell_;
    if (op == "scale_factor") return w.scale_factor();
    if (op == "inner_position") return point(w.inner_position());
    if (op == "outer_position") return point(w.outer_position());
    if (op == "inner_size") return size(w.inner_size());
    if (op == "outer_size") return size(w.outer_size());
    if (op == "is_fullscreen") return w.is_fullscreen();
    if (op == "is_minimized") return w.is_minimized();
    if (op == "is_maximized") return w.is_maximized();
    if (op == "is_decorated") return w.is_decorated();
    if (op == "is_resizable") return w.is_resizable();
    if (op == "is_visible") return w.is_visible();
    if (op == "title") return w.title();
    if (op == "theme") {
        const Theme theme = w.theme();
        return theme == Theme::unknown ? json(nullptr) : json(theme == Theme::dark ? "dark" : "light");
    }
    if (op == "current_monitor") return monitor(w.current_monitor());
    if (op == "primary_monitor") return monitor(w.primary_monitor());
    if (op == "available_monitors") {
        json list = json::array();
        for (const MonitorInfo& m : w.available_monitors()) list.push_back(monitor(m));
        return list;
    }
    if (op == "show") return check(w.show()), nullptr;
    if (op == "hide") return check(w.hide()), nullptr;
    if (op == "set_size") {
        const double factor = w.scale_factor();
        const int64_t width = to_physical(args, "width", factor);
        const int64_t height = to_physical(args, "height", factor);
        if (width < 1 || height < 1) throw Rejected("invalid argument: size must be positive");
        check(w.set_inner_size({uint32_t(width), uint32_t(height)}));
        return nullptr;
    }
    if (op == "set_position") {
        const double factor = w.scale_factor();
        check(w.set_outer_position({int32_t(to_physical(args, "x", factor)), int32_t(to_physical(args, "y", factor))}));
        return nullptr;
    }
    // set_ignore_cursor_events
    if (!args.contains("ignore") || !args["ignore"].is_boolean()) throw Rejected("invalid argument: ignore");
    check(w.set_ignore_cursor_events(args["ignore"].get<bool>()));
    return nullptr;
}

void Bridge::register_hotkey(const std::string& text) {
    auto hotkey = parse_hotkey(text);
    if (!hotkey) throw Rejected(hotkey.error().description);
    const std::string key = normalised(*hotkey);
    if (hotkeys_.contains(key)) throw Rejected("hotkey already registered: " + text);
    const uint32_t id = next_hotkey_id_++;
    check(shell_.grab_hotkey(id, *hotkey));
    hotkeys_.emplace(key, Registered{id, text});
}

void Bridge::unregister_hotkey(const std::string& text) {
    auto hotkey = parse_hotkey(text);
    if (!hotkey) throw Rejected(hotkey.error().description);
    const auto found = hotkeys_.find(normalised(*hotkey));
    if (found == hotkeys_.end()) return;
    shell_.release_hotkey(found->second.id);
    hotkeys_.erase(found);
}

json Bridge::hotkey_service(std::string_view op, const json& args) {
    if (op == "register") {
        register_hotkey(text_arg(args, "shortcut"));
    } else if (op == "register_all") {
        if (!args.contains("shortcuts") || !args["shortcuts"].is_array()) throw Rejected("invalid argument: shortcuts");
        for (const json& shortcut : args["shortcuts"]) {
            if (!shortcut.is_string()) throw Rejected("invalid argument: shortcuts");
            register_hotkey(shortcut.get<std::string>());
        }
    } else if (op == "unregister") {
        unregister_hotkey(text_arg(args, "shortcut"));
    } else if (op == "unregister_all") {
        for (const auto& [key, registered] : hotkeys_) shell_.release_hotkey(registered.id);
        hotkeys_.clear();
    } else {  // is_registered
        auto hotkey = parse_hotkey(text_arg(args, "shortcut"));
        return hotkey && hotkeys_.contains(normalised(*hotkey));
    }
    return nullptr;
}

json Bridge::event_service(std::string_view op, const json& args) {
    const std::string event = text_arg(args, "event");
    if (op == "listen") {
        const uint64_t id = next_listener_id_++;
        listeners_[event].insert(id);
        return id;
    }
    if (op == "unlisten") {
        if (!args.contains("id") || !args["id"].is_number_unsigned()) throw Rejected("invalid argument: id");
        if (auto found = listeners_.find(event); found != listeners_.end()) {
            found->second.erase(args["id"].get<uint64_t>());
            if (found->second.empty()) listeners_.erase(found);
        }
        return nullptr;
    }
    // emit
    if (listeners_.contains(event))
        shell_.deliver_to_page(json{{"event", event}, {"payload", args.value("payload", json())}}.dump(
            -1, ' ', false, json::error_handler_t::replace));
    return nullptr;
}

void Bridge::on_hotkey(uint32_t id) {
    for (const auto& [key, registered] : hotkeys_) {
        if (registered.id != id) continue;
        shell_.deliver_to_page(json{{"event", "global_shortcut"}, {"payload", registered.text}}.dump(
            -1, ' ', false, json::error_handler_t::replace));
        return;
    }
}

}  // namespace tessivar
