#pragma once
// Global hotkeys on KDE Plasma: actions registered with KDE's global
// shortcuts service (org.kde.kglobalaccel on the session bus, served by KWin
// on Wayland), which says each press on the bus. A shortcut the user gave the
// action in System Settings wins over ours; a combination another action
// holds is said on stderr, and the action stands without keys, for
// "tessivar --toggle" to press.
#include <gio/gio.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "desktop_hotkeys.hpp"

namespace tessivar::wayland {

// Qt's key code of a hotkey (modifier bits | key), as KDE's shortcuts take it.
std::optional<int32_t> qt_key_code(const Hotkey& hotkey);

class KdeShortcuts final : public DesktopHotkeys {
public:
    // Whether the global shortcuts service is on the session bus.
    static bool offered();

    KdeShortcuts();
    ~KdeShortcuts() override;
    KdeShortcuts(const KdeShortcuts&) = delete;
    KdeShortcuts& operator=(const KdeShortcuts&) = delete;

    Result<void> grab(uint32_t id, const Hotkey& hotkey) override;
    void release(uint32_t id) override;
    void release_all() override;

private:
    static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                          GVariant* parameters, gpointer self);
    Result<GVariant*> call(const char* method, GVariant* parameters, const char* reply_type);

    GDBusConnection* bus_ = nullptr;
    guint subscription_ = 0;
    std::map<uint32_t, std::string> actions_;  // id → action name
};

}  // namespace tessivar::wayland
