#pragma once
// The running copy's end of `tessivar --toggle`: for as long as it lives it
// owns the program's name on the session bus and answers the Toggle method.
#include <gio/gio.h>

#include <functional>

namespace tessivar::gio {

class ToggleService {
public:
    // `on_toggle` runs on the main thread, once per request of this user's.
    explicit ToggleService(std::function<bool()> on_toggle);
    ~ToggleService();
    ToggleService(const ToggleService&) = delete;
    ToggleService& operator=(const ToggleService&) = delete;

private:
    static void on_bus_acquired(GDBusConnection* connection, const gchar* name, gpointer self);
    static void on_name_lost(GDBusConnection* connection, const gchar* name, gpointer self);
    static void on_method_call(GDBusConnection* connection, const gchar* sender, const gchar* path,
                               const gchar* interface, const gchar* method, GVariant* parameters,
                               GDBusMethodInvocation* invocation, gpointer self);

    std::function<bool()> on_toggle_;
    GDBusNodeInfo* introspection_ = nullptr;
    guint owner_id_ = 0;
    GDBusConnection* connection_ = nullptr;  // the bus's own; valid while the name is owned
    guint object_id_ = 0;
};

}  // namespace tessivar::gio
