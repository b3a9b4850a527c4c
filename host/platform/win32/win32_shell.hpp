#pragma once
// The page's services on Win32: the lens window, monitors, global hotkeys and
// the shell's default handlers, behind the core's platform interface.
#include "lens_window.hpp"
#include "shell_platform.hpp"
#include "win32_hotkeys.hpp"

namespace tessivar::win32 {

class Win32Shell final : public ShellPlatform {
public:
    Win32Shell(LensWindow& window, Win32Hotkeys& hotkeys) : window_(window), hotkeys_(hotkeys) {}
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

    LensWindow& window_;
    Win32Hotkeys& hotkeys_;
};

}  // namespace tessivar::win32
