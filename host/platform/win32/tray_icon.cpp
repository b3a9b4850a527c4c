#include "tray_icon.hpp"

#include <shellapi.h>

#include <utility>

#include "errors.hpp"
#include "icon.hpp"
#include "text.hpp"

namespace tessivar {
namespace {

constexpr UINT icon_id = 1;

NOTIFYICONDATAW icon_data(HWND owner) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = icon_id;
    return data;
}

void remove_icon(HWND owner) {
    NOTIFYICONDATAW data = icon_data(owner);
    Shell_NotifyIconW(NIM_DELETE, &data);
}

}  // namespace

namespace win32 {

Result<TrayMenu> TrayMenu::build(std::vector<TrayMenuItem> items) {
    TrayMenu menu;
    menu.menu_.reset(CreatePopupMenu());
    if (!menu.menu_) return std::unexpected(last_error("CreatePopupMenu"));
    UINT command = 1;
    for (const TrayMenuItem& item : items) {
        const std::wstring label = wide_from_utf8(item.label);
        if (!AppendMenuW(menu.menu_.get(), MF_STRING, command++, label.c_str()))
            return std::unexpected(last_error("AppendMenuW"));
    }
    menu.items_ = std::move(items);
    return menu;
}

std::string_view TrayMenu::item_id(UINT command) const {
    if (command == 0 || command > items_.size()) return {};
    return items_[command - 1].id;
}

TrayIcon::TrayIcon(EventLoop& loop, TrayMenu menu, IconHandle icon, Handler handler)
    : loop_(loop), menu_(std::move(menu)), icon_(std::move(icon)), handler_(std::move(handler)) {}

Result<std::unique_ptr<TrayIcon>> TrayIcon::add(EventLoop& loop, TrayMenu menu, const IconImage& image,
                                                std::wstring tooltip, Handler handler) {
    IconHandle icon = TRY(icon_from_image(image));
    std::unique_ptr<TrayIcon> tray(new TrayIcon(loop, std::move(menu), std::move(icon), std::move(handler)));
    TRY(tray->show(tooltip));
    tray->tooltip_ = std::move(tooltip);
    tray->off_the_tray_ = undo_at_exit([owner = loop.window()] { remove_icon(owner); }, UndoNeeds::display);
    TrayIcon* self = tray.get();
    loop.on_tray_message([self](WPARAM, LPARAM lparam) { self->on_message(lparam); });
    loop.on_taskbar_created([self] { (void)self->show(self->tooltip_); });
    return tray;
}

TrayIcon::~TrayIcon() {
    loop_.on_tray_message(nullptr);
    loop_.on_taskbar_created(nullptr);
    off_the_tray_ = {};
}

Result<void> TrayIcon::show(const std::wstring& tooltip) {
    NOTIFYICONDATAW data = icon_data(loop_.window());
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = EventLoop::tray_message;
    data.hIcon = icon_.get();
    tooltip.copy(data.szTip, std::size(data.szTip) - 1);
    if (!Shell_NotifyIconW(NIM_ADD, &data)) return fail("Shell_NotifyIconW(NIM_ADD) failed: the tray icon was refused");
    return {};
}

void TrayIcon::on_message(LPARAM lparam) {
    switch (LOWORD(lparam)) {
        case WM_LBUTTONUP:
            handler_({TrayEvent::Kind::left_click, {}});
            break;
        case WM_LBUTTONDBLCLK:
            handler_({TrayEvent::Kind::double_click, {}});
            break;
        case WM_RBUTTONUP:
            handler_({TrayEvent::Kind::right_click, {}});
            open_menu();
            break;
        default:
            break;
    }
}

void TrayIcon::open_menu() {
    POINT pointer{};
    GetCursorPos(&pointer);
    // Without the foreground the menu would not close when the user clicks
    // elsewhere; the posted message lets it close on the second try too.
    SetForegroundWindow(loop_.window());
    const UINT command =
        static_cast<UINT>(TrackPopupMenu(menu_.handle(), TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, pointer.x,
                                         pointer.y, 0, loop_.window(), nullptr));
    PostMessageW(loop_.window(), WM_NULL, 0, 0);
    const std::string_view id = menu_.item_id(command);
    if (!id.empty()) handler_({TrayEvent::Kind::menu_item_click, std::string(id)});
}

}  // namespace win32
}  // namespace tessivar
