#pragma once
// The page's services on Win32: the lens window, monitors, global hotkeys and
// the shell's default handlers, behind the core's platform interface.
#include <vector>

#include "event_loop.hpp"
#include "lens_window.hpp"
#include "shell_platform.hpp"

namespace tessivar::win32 {

class Win32Shell final : public ShellPlatform {
public:
    Win32Shell(EventLoop& loop, LensWindow& window) : loop_(loop), window_(window) {}
    ~Win32Shell() override;
    Win32Shell(const Win32Shell&) = delete;
    Win32Shell& operator=(const Win32Shell&) = delete;

    Result<void> show() override;
    Result<void> hide() override;
    Result<void> set_size(PhysicalSize size) override;
    Result<void> set_position(PhysicalPoint outer_position) override;
    Result<void> set_ignore_cursor_events(bool ignore) override;
    double scale_factor() override;
    WindowPlacement placement() override;
    WindowState state() override;

    std::optional<MonitorInfo> current_monitor() override;
    std::vector<MonitorInfo> monitors() override;

    Result<void> register_hotkey(uint32_t id, const Hotkey& hotkey) override;
    void unregister_hotkey(uint32_t id) override;

    Result<void> open_url(const std::string& address) override;
    Theme theme() override;
    std::string shell_version() override;

private:
    HWND hwnd() const { return window_.handle(); }

    EventLoop& loop_;
    LensWindow& window_;
    std::vector<uint32_t> hotkeys_;
};

}  // namespace tessivar::win32
