#pragma once
// The notification-area icon and its context menu.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "event_loop.hpp"
#include "exit_path.hpp"
#include "handles.hpp"
#include "icons.hpp"
#include "result.hpp"
#include "tray.hpp"  // the core's TrayEvent

namespace tessivar::win32 {

struct TrayMenuItem {
    std::string_view id;
    std::string_view label;
};

// The context menu; items are numbered from 1 in the order given.
class TrayMenu {
public:
    static Result<TrayMenu> build(std::vector<TrayMenuItem> items);
    HMENU handle() const { return menu_.get(); }
    // The identifier of the item with this number; empty when unknown.
    std::string_view item_id(UINT command) const;

private:
    MenuHandle menu_;
    std::vector<TrayMenuItem> items_;
};

class TrayIcon {
public:
    using Handler = std::function<void(const TrayEvent&)>;

    // Adds the icon to the notification area. Releasing the right button
    // over it opens the menu at the pointer.
    static Result<std::unique_ptr<TrayIcon>> add(EventLoop& loop, TrayMenu menu, const IconImage& image,
                                                 std::wstring tooltip, Handler handler);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

private:
    TrayIcon(EventLoop& loop, TrayMenu menu, IconHandle icon, Handler handler);
    Result<void> show(const std::wstring& tooltip);
    void on_message(LPARAM lparam);
    void open_menu();

    EventLoop& loop_;
    TrayMenu menu_;
    IconHandle icon_;
    Handler handler_;
    std::wstring tooltip_;
    // Every ending takes the icon off, rather than leave a dead one.
    ExitUndo off_the_tray_;
};

}  // namespace tessivar::win32
