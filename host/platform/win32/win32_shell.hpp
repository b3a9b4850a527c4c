#pragma once
// The page's services on Win32: the lens window, monitors, global hotkeys and
// the shell's default handlers, behind the core's platform interface.
#include "lens_window.hpp"
#include "win32_hotkeys.hpp"
#include "windowed_shell.hpp"

namespace tessivar::win32 {

class Win32Shell final : public WindowedShell {
public:
    Win32Shell(LensWindow& window, Win32Hotkeys& hotkeys) : WindowedShell(window, hotkeys) {}
    Win32Shell(const Win32Shell&) = delete;
    Win32Shell& operator=(const Win32Shell&) = delete;

    std::vector<MonitorInfo> monitors() override;
    Result<void> open_url(const std::string& address) override;
    Theme theme() override;
    std::string shell_version() override;
};

}  // namespace tessivar::win32
