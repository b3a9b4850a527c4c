#include "kde_shortcuts.hpp"

#include "dead_ends.hpp"
#include "glib_handle.hpp"
#include "host_config.hpp"
#include "kde_config.hpp"
#include "session_bus.hpp"

namespace tessivar::wayland {
namespace {

constexpr const char* service = "org.kde.kglobalaccel";
constexpr const char* object_path = "/kglobalaccel";
constexpr const char* interface = "org.kde.KGlobalAccel";
constexpr const char* component_interface = "org.kde.kglobalaccel.Component";

// How setShortcut takes keys: as the action's default, or as its keys now.
constexpr guint32 set_default = 1;
constexpr guint32 set_present = 2;

constexpr int32_t qt_shift = 0x02000000, qt_control = 0x04000000, qt_alt = 0x08000000, qt_meta = 0x10000000;

constexpr KeyCodes<int32_t> qt_keys{
    0x41,
    0x30,
    0x01000030,
    // space, Return, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown, Up, Down, Left, Right
    {0x20, 0x01000004, 0x01000000, 0x01000001, 0x01000003, 0x01000007, 0x01000006, 0x01000010, 0x01000011, 0x01000016,
     0x01000017, 0x01000013, 0x01000015, 0x01000012, 0x01000014},
};

// The action a hotkey is registered as: the toggle under a fixed name, so a
// shortcut the user gave it is found again at the next start.
std::string action_name(uint32_t id, const Hotkey& hotkey) {
    if (hotkey.modifiers == toggle_hotkey.modifiers && hotkey.key == toggle_hotkey.key)
        return std::string(kde_shortcut_action);
    return "hotkey-" + std::to_string(id);
}

// KDE's identification of an action: component and action, each by name and
// by the text System Settings shows.
GVariant* action_id(const std::string& action) {
    const std::string shown = action == kde_shortcut_action ? "Show or hide the lens" : action;
    const HostConfig config;
    const gchar* parts[] = {kde_shortcut_component.data(), action.c_str(), config.product_name.data(), shown.c_str()};
    return g_variant_new_strv(parts, 4);
}

GVariant* key_list(int32_t code) {
    GVariant* key = g_variant_new_int32(code);
    return g_variant_new_array(G_VARIANT_TYPE_INT32, &key, 1);
}

}  // namespace

std::optional<int32_t> qt_key_code(const Hotkey& hotkey) {
    int32_t code = 0;
    const unsigned offset = key_offset(hotkey.key);
    switch (key_run(hotkey.key)) {
        case KeyRun::letter:
            code = qt_keys.letter_a + int32_t(offset);
            break;
        case KeyRun::digit:
            code = qt_keys.digit_0 + int32_t(offset);
            break;
        case KeyRun::function:
            code = qt_keys.f1 + int32_t(offset);
            break;
        case KeyRun::named:
            code = qt_keys.named[offset];
            break;
    }
    if (code == 0) return std::nullopt;
    if (hotkey.modifiers & modifier_shift) code |= qt_shift;
    if (hotkey.modifiers & modifier_control) code |= qt_control;
    if (hotkey.modifiers & modifier_alt) code |= qt_alt;
    if (hotkey.modifiers & modifier_super) code |= qt_meta;
    return code;
}

bool KdeShortcuts::offered() { return gio::name_has_owner(service); }

KdeShortcuts::KdeShortcuts() {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus_) return;
    subscription_ = g_dbus_connection_signal_subscribe(bus_, service, component_interface, "globalShortcutPressed",
                                                       nullptr, kde_shortcut_component.data(), G_DBUS_SIGNAL_FLAGS_NONE,
                                                       on_signal, this, nullptr);
}

KdeShortcuts::~KdeShortcuts() {
    release_all();
    if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    if (bus_) g_object_unref(bus_);
}

void KdeShortcuts::on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                             GVariant* parameters, gpointer self) {
    auto* shortcuts = static_cast<KdeShortcuts*>(self);
    const gchar* component = nullptr;
    const gchar* action = nullptr;
    gint64 timestamp = 0;
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssx)"))) return;
    g_variant_get(parameters, "(&s&sx)", &component, &action, &timestamp);
    for (const auto& [id, name] : shortcuts->actions_)
        if (name == action && shortcuts->handler_) return shortcuts->handler_(id);
}

Result<GVariant*> KdeShortcuts::call(const char* method, GVariant* parameters, const char* reply_type) {
    if (!bus_) {
        g_variant_unref(g_variant_ref_sink(parameters));
        return fail("the session bus is out of reach, so KDE's global shortcuts are too");
    }
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, service, object_path, interface, method, parameters, reply_type ? G_VARIANT_TYPE(reply_type) : nullptr,
        G_DBUS_CALL_FLAGS_NONE, session_bus_question_timeout_ms, nullptr, &error);
    if (!reply)
        return fail(std::string("KDE's global shortcuts refused ") + method + ": " + glib::GErrorPtr(error)->message);
    return reply;
}

Result<void> KdeShortcuts::grab(uint32_t id, const Hotkey& hotkey) {
    const auto code = qt_key_code(hotkey);
    if (!code) return fail("KDE has no code for this key");
    const std::string action = action_name(id, hotkey);
    GVariant* const registered = TRY(call("doRegister", g_variant_new("(@as)", action_id(action)), nullptr));
    g_variant_unref(registered);
    for (const guint32 flags : {set_default, set_present}) {
        GVariant* const keys =
            TRY(call("setShortcut", g_variant_new("(@as@aiu)", action_id(action), key_list(*code), flags), "(ai)"));
        // The keys now: ours, the user's own from System Settings, or none
        // when another action holds ours.
        if (flags == set_present) {
            GVariant* list = g_variant_get_child_value(keys, 0);
            if (g_variant_n_children(list) == 0) report_dead_end(DeadEnd::hotkey_held, hotkey);
            g_variant_unref(list);
        }
        g_variant_unref(keys);
    }
    actions_[id] = action;
    return {};
}

void KdeShortcuts::release(uint32_t id) {
    const auto found = actions_.find(id);
    if (found == actions_.end()) return;
    // Inactive, not forgotten: a shortcut the user chose stays for the next start.
    if (auto done = call("setInactive", g_variant_new("(@as)", action_id(found->second)), nullptr))
        g_variant_unref(*done);
    actions_.erase(found);
}

void KdeShortcuts::release_all() {
    while (!actions_.empty()) release(actions_.begin()->first);
}

}  // namespace tessivar::wayland
