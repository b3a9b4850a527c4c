// `tessivar --toggle` on Linux: one call of the running copy's Toggle method
// on the session bus. Never starts anything: a name without an owner means
// no copy runs.
#include <gio/gio.h>

#include <string>

#include "glib_handle.hpp"
#include "host_config.hpp"
#include "toggle_request.hpp"

namespace tessivar::platform {

Result<ToggleDelivery> send_toggle_request() {
    GError* raw = nullptr;
    glib::GObjectPtr<GDBusConnection> bus{g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw)};
    if (!bus) {
        glib::GErrorPtr error{raw};
        return fail(std::string("the session bus is out of reach: ") + (error ? error->message : ""));
    }
    const std::string name(toggle_bus_name);
    const std::string path(toggle_object_path);
    const std::string method(toggle_method);
    GVariant* reply =
        g_dbus_connection_call_sync(bus.get(), name.c_str(), path.c_str(), name.c_str(), method.c_str(), nullptr,
                                    nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, toggle_reply_timeout_ms, nullptr, &raw);
    if (reply) {
        g_variant_unref(reply);
        return ToggleDelivery::taken;
    }
    glib::GErrorPtr error{raw};
    if (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
        return ToggleDelivery::no_running_copy;
    const glib::GCharPtr remote{g_dbus_error_get_remote_error(error.get())};
    if (remote && remote.get() == toggle_not_ready_error) return ToggleDelivery::not_ready;
    return fail(std::string("the running copy did not answer: ") + (error ? error->message : ""));
}

}  // namespace tessivar::platform
