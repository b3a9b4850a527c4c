#include "session_bus.hpp"

#include <gio/gio.h>

#include <memory>

#include "glib_handle.hpp"
#include "host_config.hpp"

namespace tessivar::gio {

bool name_has_owner(const std::string& name) {
    const glib::GObjectPtr<GDBusConnection> bus{g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)};
    if (!bus) return false;
    const std::unique_ptr<GVariant, decltype(&g_variant_unref)> reply{
        g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "NameHasOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"),
                                    G_DBUS_CALL_FLAGS_NONE, session_bus_question_timeout_ms, nullptr, nullptr),
        g_variant_unref};
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(reply.get(), "(b)", &owned);
    return owned;
}

}  // namespace tessivar::gio
