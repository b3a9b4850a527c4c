#pragma once
// The Shell interface on Win32: the lens window's services, monitors,
// global hotkeys, opening addresses and events for the page.
#include <memory>

#include "event_loop.hpp"
#include "lens_window.hpp"
#include "shell.hpp"
#include "web_view.hpp"

namespace tessivar::win32 {

class Win32Shell final : public Shell {
public:
    Win32Shell(EventLoop& loop, LensWindow& window) : loop_(loop), window_(window) {}
    ~Win32Shell() override;

    void attach(std::unique_ptr<WebView> web_view) { web_view_ = std::move(web_view); }

    double scale_factor() override;
    PhysicalPoint inner_position() override;
    PhysicalPoint outer_position() override;
    PhysicalSize inner_size() override;
    PhysicalSize outer_size() override;
    bool is_fullscreen() override;
    bool is_minimized() override;
    bool is_maximized() override;
    bool is_decorated() override;
    bool is_resizable() override;
    bool is_visible() override;
    std::string title() override;
    Theme theme() override;
    Result<void> show() override;
    Result<void> hide() override;
    Result<void> set_inner_size(PhysicalSize size) override;
    Result<void> set_outer_position(PhysicalPoint position) override;
    Result<void> set_ignore_cursor_events(bool ignore) override;

    std::optional<MonitorInfo> current_monitor() override;
    std::optional<MonitorInfo> primary_monitor() override;
    std::vector<MonitorInfo> available_monitors() override;

    Result<void> grab_hotkey(uint32_t id, const Hotkey& hotkey) override;
    void release_hotkey(uint32_t id) override;

    Result<void> open_address(const std::string& address) override;
    void deliver_to_page(const std::string& event_json) override;
    std::string shell_version() override;

private:
    HWND hwnd() const { return window_.handle(); }

    EventLoop& loop_;
    LensWindow& window_;
    std::unique_ptr<WebView> web_view_;
    std::vector<uint32_t> hotkeys_;
};

}  // namespace tessivar::win32
