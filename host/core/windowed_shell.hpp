#pragma once
// The platform interface's window and hotkey services, forwarded to a lens
// window and a set of hotkeys; a shell adds the rest.
#include "global_hotkeys.hpp"
#include "shell_platform.hpp"
#include "shell_window.hpp"

namespace tessivar {

class WindowedShell : public ShellPlatform {
public:
    WindowedShell(ShellWindow& window, GlobalHotkeys& hotkeys) : window_(window), hotkeys_(hotkeys) {}

    Result<void> show() override { return window_.show(); }
    Result<void> hide() override { return window_.hide(); }
    Result<void> set_size(PhysicalSize size) override { return window_.set_size(size); }
    Result<void> set_position(PhysicalPoint position) override { return window_.set_position(position); }
    Result<void> set_ignore_cursor_events(bool ignore) override { return window_.set_ignore_cursor_events(ignore); }
    double scale_factor() override { return window_.scale_factor(); }
    WindowPlacement placement() override { return window_.placement(); }
    WindowState state() override { return window_.state(); }
    std::optional<MonitorInfo> current_monitor() override { return window_.current_monitor(); }

    Result<void> register_hotkey(uint32_t id, const Hotkey& hotkey) override { return hotkeys_.grab(id, hotkey); }
    void unregister_hotkey(uint32_t id) override { hotkeys_.release(id); }

private:
    ShellWindow& window_;
    GlobalHotkeys& hotkeys_;
};

}  // namespace tessivar
