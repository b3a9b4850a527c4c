#include "services.hpp"

#include <algorithm>
#include <array>

#include "json_text.hpp"
#include "service_args.hpp"
#include "shell_open.hpp"

namespace tessivar {
namespace {

using nlohmann::json;
using Answer = Result<json>;

json point(PhysicalPoint p) { return {{"x", p.x}, {"y", p.y}}; }
json size(PhysicalSize s) { return {{"width", s.width}, {"height", s.height}}; }

json monitor(const std::optional<MonitorInfo>& m) {
    if (!m) return nullptr;
    return {{"name", m->name},
            {"position", point(m->position)},
            {"size", size(m->size)},
            {"scale_factor", m->scale_factor}};
}

// A change the platform made or refused: null or the platform's failure.
Answer done(const Result<void>& result) {
    TRY(result);
    return nullptr;
}

// Window services act on the window named by "label", the lens window by
// default; it is the only one.
template <ServiceHandler handler>
Answer on_lens_window(ServiceContext& c, const json& args) {
    const json& label = optional_arg(args, "label");
    if (!label.is_null() && label != std::string(c.config.window.label))
        return fail("window not found: " + json_text(label));
    return handler(c, args);
}

// Window queries.
Answer scale_factor(ServiceContext& c, const json&) { return c.platform.scale_factor(); }
Answer inner_position(ServiceContext& c, const json&) { return point(c.platform.placement().inner_position); }
Answer outer_position(ServiceContext& c, const json&) { return point(c.platform.placement().outer_position); }
Answer inner_size(ServiceContext& c, const json&) { return size(c.platform.placement().inner_size); }
Answer outer_size(ServiceContext& c, const json&) { return size(c.platform.placement().outer_size); }
Answer is_fullscreen(ServiceContext& c, const json&) { return c.platform.state().fullscreen; }
Answer is_minimized(ServiceContext& c, const json&) { return c.platform.state().minimized; }
Answer is_maximized(ServiceContext& c, const json&) { return c.platform.state().maximized; }
Answer is_visible(ServiceContext& c, const json&) { return c.platform.state().visible; }
// Fixed by the window definition: every service that could change them is refused.
Answer is_decorated(ServiceContext& c, const json&) { return c.config.window.decorations; }
Answer is_resizable(ServiceContext& c, const json&) { return c.config.window.resizable; }
Answer title(ServiceContext& c, const json&) { return c.config.window.title; }

Answer theme(ServiceContext& c, const json&) {
    switch (c.platform.theme()) {
        case Theme::light:
            return "light";
        case Theme::dark:
            return "dark";
        case Theme::unknown:
            break;
    }
    return nullptr;
}

Answer current_monitor(ServiceContext& c, const json&) { return monitor(c.platform.current_monitor()); }

Answer primary_monitor(ServiceContext& c, const json&) {
    const auto monitors = c.platform.monitors();
    const auto primary = std::ranges::find_if(monitors, &MonitorInfo::primary);
    if (primary != monitors.end()) return monitor(*primary);
    return monitor(monitors.empty() ? std::nullopt : std::optional(monitors.front()));
}

Answer available_monitors(ServiceContext& c, const json&) {
    json list = json::array();
    for (const MonitorInfo& m : c.platform.monitors()) list.push_back(monitor(m));
    return list;
}

// Window changes.
Answer show(ServiceContext& c, const json&) { return done(c.platform.show()); }
Answer hide(ServiceContext& c, const json&) { return done(c.platform.hide()); }

Answer set_size(ServiceContext& c, const json& args) {
    const double factor = c.platform.scale_factor();
    const auto width = TRY(physical_arg(args, "width", factor));
    const auto height = TRY(physical_arg(args, "height", factor));
    if (width < 1 || height < 1) return fail("invalid argument: size must be positive");
    return done(c.platform.set_size({uint32_t(width), uint32_t(height)}));
}

Answer set_position(ServiceContext& c, const json& args) {
    const double factor = c.platform.scale_factor();
    const auto x = TRY(physical_arg(args, "x", factor));
    const auto y = TRY(physical_arg(args, "y", factor));
    // Within a billion pixels, so both fit 32 bits.
    return done(c.platform.set_position({int32_t(x), int32_t(y)}));
}

Answer set_ignore_cursor_events(ServiceContext& c, const json& args) {
    return done(c.platform.set_ignore_cursor_events(TRY(flag_arg(args, "ignore"))));
}

// Global hotkeys.
using HotkeySlot = std::pair<uint32_t, Key>;
HotkeySlot slot_of(const Hotkey& hotkey) { return {hotkey.modifiers, hotkey.key}; }

Result<void> register_one(ServiceContext& c, const std::string& text) {
    const Hotkey hotkey = TRY(parse_hotkey(text));
    if (c.state.hotkeys.contains(slot_of(hotkey))) return fail("hotkey already registered: " + text);
    const uint32_t id = c.state.next_hotkey_id++;
    if (auto registered = c.platform.register_hotkey(id, hotkey); !registered) return registered;
    c.state.hotkeys.emplace(slot_of(hotkey), ServiceState::Registration{id, text});
    return {};
}

Answer register_hotkey(ServiceContext& c, const json& args) {
    return done(register_one(c, TRY(text_arg(args, "shortcut"))));
}

Answer register_all(ServiceContext& c, const json& args) {
    const json& shortcuts = optional_arg(args, "shortcuts");
    if (!shortcuts.is_array()) return fail("invalid argument: shortcuts");
    for (const json& shortcut : shortcuts) {
        if (!shortcut.is_string()) return fail("invalid argument: shortcuts");
        if (auto registered = register_one(c, shortcut.get<std::string>()); !registered) return done(registered);
    }
    return nullptr;
}

Answer unregister_hotkey(ServiceContext& c, const json& args) {
    const std::string text = TRY(text_arg(args, "shortcut"));
    const Hotkey hotkey = TRY(parse_hotkey(text));
    if (const auto found = c.state.hotkeys.find(slot_of(hotkey)); found != c.state.hotkeys.end()) {
        c.platform.unregister_hotkey(found->second.id);
        c.state.hotkeys.erase(found);
    }
    return nullptr;
}

Answer unregister_all(ServiceContext& c, const json&) {
    for (const auto& [slot, registration] : c.state.hotkeys) c.platform.unregister_hotkey(registration.id);
    c.state.hotkeys.clear();
    return nullptr;
}

Answer is_registered(ServiceContext& c, const json& args) {
    const std::string text = TRY(text_arg(args, "shortcut"));
    const auto hotkey = parse_hotkey(text);
    return hotkey && c.state.hotkeys.contains(slot_of(*hotkey));
}

// Shell.
Answer open(ServiceContext& c, const json& args) {
    const std::string address = TRY(text_arg(args, "path"));
    if (!shell_open_allowed(address)) return fail("not permitted: shell.open of this address");
    return done(c.platform.open_url(address));
}

// Events.
Answer listen(ServiceContext& c, const json& args) {
    const std::string event = TRY(text_arg(args, "event"));
    const uint64_t id = c.state.next_listener_id++;
    c.state.listeners[event].insert(id);
    return id;
}

Answer unlisten(ServiceContext& c, const json& args) {
    const std::string event = TRY(text_arg(args, "event"));
    const auto id = TRY(id_arg(args, "id"));
    if (const auto found = c.state.listeners.find(event); found != c.state.listeners.end()) {
        found->second.erase(id);
        if (found->second.empty()) c.state.listeners.erase(found);
    }
    return nullptr;
}

Answer emit(ServiceContext& c, const json& args) {
    const std::string event = TRY(text_arg(args, "event"));
    if (c.state.listeners.contains(event) && c.deliver_event) c.deliver_event(event, optional_arg(args, "payload"));
    return nullptr;
}

// Application.
Answer version(ServiceContext& c, const json&) { return c.config.version; }
Answer name(ServiceContext& c, const json&) { return c.config.product_name; }
Answer shell_version(ServiceContext& c, const json&) { return c.platform.shell_version(); }

// Notifications: the program shows none, so asking is always answered yes.
Answer is_permission_granted(ServiceContext&, const json&) { return true; }
Answer request_permission(ServiceContext&, const json&) { return "granted"; }

constexpr std::array table{
    ServiceEntry{"window", "scale_factor", on_lens_window<scale_factor>},
    ServiceEntry{"window", "inner_position", on_lens_window<inner_position>},
    ServiceEntry{"window", "outer_position", on_lens_window<outer_position>},
    ServiceEntry{"window", "inner_size", on_lens_window<inner_size>},
    ServiceEntry{"window", "outer_size", on_lens_window<outer_size>},
    ServiceEntry{"window", "is_fullscreen", on_lens_window<is_fullscreen>},
    ServiceEntry{"window", "is_minimized", on_lens_window<is_minimized>},
    ServiceEntry{"window", "is_maximized", on_lens_window<is_maximized>},
    ServiceEntry{"window", "is_decorated", on_lens_window<is_decorated>},
    ServiceEntry{"window", "is_resizable", on_lens_window<is_resizable>},
    ServiceEntry{"window", "is_visible", on_lens_window<is_visible>},
    ServiceEntry{"window", "title", on_lens_window<title>},
    ServiceEntry{"window", "current_monitor", on_lens_window<current_monitor>},
    ServiceEntry{"window", "primary_monitor", on_lens_window<primary_monitor>},
    ServiceEntry{"window", "available_monitors", on_lens_window<available_monitors>},
    ServiceEntry{"window", "theme", on_lens_window<theme>},
    ServiceEntry{"window", "show", on_lens_window<show>},
    ServiceEntry{"window", "hide", on_lens_window<hide>},
    ServiceEntry{"window", "set_size", on_lens_window<set_size>},
    ServiceEntry{"window", "set_position", on_lens_window<set_position>},
    ServiceEntry{"window", "set_ignore_cursor_events", on_lens_window<set_ignore_cursor_events>},
    ServiceEntry{"global_shortcut", "register", register_hotkey},
    ServiceEntry{"global_shortcut", "register_all", register_all},
    ServiceEntry{"global_shortcut", "unregister", unregister_hotkey},
    ServiceEntry{"global_shortcut", "unregister_all", unregister_all},
    ServiceEntry{"global_shortcut", "is_registered", is_registered},
    ServiceEntry{"shell", "open", open},
    ServiceEntry{"event", "listen", listen},
    ServiceEntry{"event", "unlisten", unlisten},
    ServiceEntry{"event", "emit", emit},
    ServiceEntry{"app", "version", version},
    ServiceEntry{"app", "name", name},
    ServiceEntry{"app", "shell_version", shell_version},
    ServiceEntry{"notification", "is_permission_granted", is_permission_granted},
    ServiceEntry{"notification", "request_permission", request_permission},
};

}  // namespace

std::span<const ServiceEntry> service_table() { return table; }

const ServiceEntry* find_service(std::string_view group, std::string_view op) {
    const auto found =
        std::ranges::find_if(table, [&](const ServiceEntry& entry) { return entry.group == group && entry.op == op; });
    return found == table.end() ? nullptr : &*found;
}

}  // namespace tessivar
