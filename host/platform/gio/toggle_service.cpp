#include "toggle_service.hpp"

#include <unistd.h>

#include <string>

#include "dead_ends.hpp"
#include "glib_handle.hpp"
#include "host_config.hpp"

namespace tessivar::gio {
namespace {

std::string introspection_xml() {
    return "<node><interface name='" + std::string(toggle_bus_name) + "'><method name='" + std::string(toggle_method) +
           "'/></interface></node>";
}

// A session bus lets only its user's processes in unless configured wider;
// one that is must still not let another user drive this user's lens.
bool sent_by_this_user(GDBusConnection* connection, const gchar* sender) {
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixUser",
        g_variant_new("(s)", sender), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply) return false;
    guint32 uid = 0;
    g_variant_get(reply, "(u)", &uid);
    g_variant_unref(reply);
    return uid == ::getuid();
}

}  // namespace

ToggleService::ToggleService(std::function<bool()> on_toggle) : on_toggle_(std::move(on_toggle)) {
    introspection_ = g_dbus_node_info_new_for_xml(introspection_xml().c_str(), nullptr);
    const std::string name(toggle_bus_name);
    // Not queued behind another owner: a copy that cannot have the name says
    // so at once instead of taking requests meant for another.
    owner_id_ = g_bus_own_name(G_BUS_TYPE_SESSION, name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, on_bus_acquired,
                               nullptr, on_name_lost, this, nullptr);
}

ToggleService::~ToggleService() {
    if (object_id_ != 0) g_dbus_connection_unregister_object(connection_, object_id_);
    g_bus_unown_name(owner_id_);
    g_dbus_node_info_unref(introspection_);
}

void ToggleService::on_bus_acquired(GDBusConnection* connection, const gchar*, gpointer self) {
    auto* service = static_cast<ToggleService*>(self);
    static const GDBusInterfaceVTable vtable{on_method_call, nullptr, nullptr, {}};
    const std::string path(toggle_object_path);
    service->connection_ = connection;
    service->object_id_ = g_dbus_connection_register_object(
        connection, path.c_str(), service->introspection_->interfaces[0], &vtable, service, nullptr, nullptr);
}

void ToggleService::on_name_lost(GDBusConnection*, const gchar*, gpointer self) {
    auto* service = static_cast<ToggleService*>(self);
    if (service->object_id_ != 0) g_dbus_connection_unregister_object(service->connection_, service->object_id_);
    service->object_id_ = 0;
    report_dead_end(DeadEnd::toggle_unreachable);
}

void ToggleService::on_method_call(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*,
                                   const gchar*, GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
    // GDBus has already refused every method the interface does not declare.
    if (!sent_by_this_user(connection, sender)) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                   "only the user who runs Tessivar may toggle its lens");
        return;
    }
    if (!static_cast<ToggleService*>(self)->on_toggle_()) {
        const std::string name(toggle_not_ready_error);
        g_dbus_method_invocation_return_dbus_error(invocation, name.c_str(),
                                                   "the lens's page has not registered its hotkey yet");
        return;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

}  // namespace tessivar::gio
