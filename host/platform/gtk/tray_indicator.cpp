#include "tray_indicator.hpp"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "dead_ends.hpp"
#include "files.hpp"
#include "glib_handle.hpp"
#include "icons.hpp"
#include "session_bus.hpp"
#include "tray.hpp"

namespace tessivar::gtk {
namespace {

// AppIndicator takes icons by file name only, so the built-in image is written
// into a private directory of this run.
struct TrayState {
    AppIndicator* indicator = nullptr;
    std::string icon_directory;
    std::string icon_path;
};

TrayState& tray() {
    static TrayState state;
    return state;
}

// Removes the icon's file and its private directory; touches neither X nor
// D-Bus, so it is safe when the display is gone.
void remove_icon_files() {
    auto& state = tray();
    if (!state.icon_path.empty()) unlink(state.icon_path.c_str());
    if (!state.icon_directory.empty()) rmdir(state.icon_directory.c_str());
    state.icon_path.clear();
    state.icon_directory.clear();
}

// Dropping the indicator unregisters the item; flushing makes sure the bus
// hears it before the process ends. The fallback icon is an X11 window.
void remove_indicator() {
    auto& state = tray();
    if (!state.indicator) return;
    app_indicator_set_status(state.indicator, APP_INDICATOR_STATUS_PASSIVE);
    g_object_unref(state.indicator);
    state.indicator = nullptr;
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
}

Result<ExitUndo> write_icon_file(const HostConfig& config) {
    // In the same temporary directory as the screenshot, made owner-only.
    const std::string temp = TRY(platform::temp_directory());
    glib::GCharPtr directory{g_build_filename(temp.c_str(), "tessivar-XXXXXX", nullptr)};
    if (!g_mkdtemp(directory.get()))
        return fail(std::string("the tray icon's directory could not be made: ") + g_strerror(errno));
    const std::string path = std::string(directory.get()) + "/" + std::string(config.package_name) + "-tray.png";
    // Known before anything is written, so every ending removes what exists.
    tray().icon_directory = directory.get();
    tray().icon_path = path;
    ExitUndo files = undo_at_exit(remove_icon_files);

    glib::GObjectPtr<GdkPixbuf> pixbuf{gdk_pixbuf_new_from_data(
        reinterpret_cast<const guchar*>(tray_icon.rgba.data()), GDK_COLORSPACE_RGB, TRUE, 8, int(tray_icon.width),
        int(tray_icon.height), int(tray_icon.width * 4), nullptr, nullptr)};
    GError* raw = nullptr;
    if (!gdk_pixbuf_save(pixbuf.get(), path.c_str(), "png", &raw, nullptr)) {
        glib::GErrorPtr error{raw};
        return fail(std::string("the tray icon could not be written: ") + (error ? error->message : ""));
    }
    return files;
}

// Debian 13's AppIndicator deprecates its constructor for a library Debian 12
// does not have, and warns about it on stderr at every start: that one warning
// is left out while the indicator is made; every other message passes on.
constexpr const char* app_indicator_log_domain = "libayatana-appindicator";

class DeprecationWarningMuted {
public:
    DeprecationWarningMuted()
        : handler_(
              g_log_set_handler(app_indicator_log_domain, G_LOG_LEVEL_WARNING, pass_on_all_but_deprecation, nullptr)) {}
    ~DeprecationWarningMuted() { g_log_remove_handler(app_indicator_log_domain, handler_); }
    DeprecationWarningMuted(const DeprecationWarningMuted&) = delete;
    DeprecationWarningMuted& operator=(const DeprecationWarningMuted&) = delete;

private:
    static void pass_on_all_but_deprecation(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
        if (!g_str_has_prefix(message, "libayatana-appindicator is deprecated"))
            g_log_default_handler(domain, level, message, nullptr);
    }
    guint handler_;
};

AppIndicator* new_app_indicator(const std::string& id, const std::string& icon_path) {
    DeprecationWarningMuted muted;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    return app_indicator_new(id.c_str(), icon_path.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

void on_menu_item(GtkMenuItem* item, gpointer) {
    const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "tessivar-id"));
    on_tray_event(TrayEvent{TrayEvent::Kind::menu_item_click, id ? id : ""});
}

}  // namespace

void report_missing_tray_host_later(std::function<bool()> other_host) {
    using Check = std::function<bool()>;
    g_timeout_add_seconds_full(
        G_PRIORITY_DEFAULT, tray_host_grace_seconds,
        [](gpointer data) -> gboolean {
            const auto& other = *static_cast<Check*>(data);
            if (!gio::name_has_owner("org.kde.StatusNotifierWatcher") && !(other && other()))
                report_dead_end(DeadEnd::no_tray_host);
            return G_SOURCE_REMOVE;
        },
        new Check(std::move(other_host)), [](gpointer data) { delete static_cast<Check*>(data); });
}

void TrayIndicator::without_status_icon_fallback() {
    // The class stays referenced for the process, as every indicator's does.
    static_cast<AppIndicatorClass*>(g_type_class_ref(APP_INDICATOR_TYPE))->fallback = nullptr;
}

Result<std::unique_ptr<TrayIndicator>> TrayIndicator::add(const HostConfig& config) {
    if (tray().indicator) return fail("the tray icon was already added");
    ExitUndo files = TRY(write_icon_file(config));

    GtkWidget* menu = gtk_menu_new();
    GtkWidget* quit = gtk_menu_item_new_with_label(std::string(quit_item_label).c_str());
    g_object_set_data_full(G_OBJECT(quit), "tessivar-id", g_strdup(std::string(quit_item_id).c_str()), g_free);
    g_signal_connect(quit, "activate", G_CALLBACK(on_menu_item), nullptr);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), quit);
    gtk_widget_show_all(menu);

    const std::string id(config.package_name);
    AppIndicator* indicator = new_app_indicator(id, tray().icon_path);
    if (!indicator) return fail("the tray icon could not be created");
    app_indicator_set_title(indicator, std::string(config.product_name).c_str());
    app_indicator_set_menu(indicator, GTK_MENU(menu));
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    tray().indicator = indicator;
    ExitUndo off_the_tray = undo_at_exit(remove_indicator, UndoNeeds::display);
    return std::unique_ptr<TrayIndicator>(new TrayIndicator(std::move(files), std::move(off_the_tray)));
}

}  // namespace tessivar::gtk
