#pragma once
// The platform as the core expects it (shell_platform.hpp), recording every
// change it is asked for; for the bridge's tests and its fuzz target.
#include <string>
#include <vector>

#include "shell_platform.hpp"

namespace tessivar {

class RecordingPlatform final : public ShellPlatform {
public:
    std::vector<std::string> calls;
    double factor = 1.0;
    bool hotkey_taken = false;
    WindowState window_state{.visible = true};
    std::vector<MonitorInfo> all_monitors{{"DUMMY0", {0, 0}, {2560, 1440}, 1.0, false},
                                          {"DUMMY1", {-1920, 0}, {1920, 1080}, 1.25, true}};

    Result<void> show() override { return record("show"); }
    Result<void> hide() override { return record("hide"); }
    Result<void> set_size(PhysicalSize s) override {
        return record("size " + std::to_string(s.width) + "x" + std::to_string(s.height));
    }
    Result<void> set_position(PhysicalPoint p) override {
        return record("position " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    Result<void> set_ignore_cursor_events(bool ignore) override {
        return record(std::string("ignore ") + (ignore ? "on" : "off"));
    }
    double scale_factor() override { return factor; }
    WindowPlacement placement() override { return {{10, 20}, {5, 15}, {256, 128}, {258, 130}}; }
    WindowState state() override { return window_state; }
    std::optional<MonitorInfo> current_monitor() override { return all_monitors.front(); }
    std::vector<MonitorInfo> monitors() override { return all_monitors; }
    Result<void> register_hotkey(uint32_t id, const Hotkey& hotkey) override {
        if (hotkey_taken) return fail("the hotkey is held by another program");
        return record("grab " + std::to_string(id) + " " + std::to_string(hotkey.modifiers) + "+" +
                      std::string(key_name(hotkey.key)));
    }
    void unregister_hotkey(uint32_t id) override { (void)record("release " + std::to_string(id)); }
    Result<void> open_url(const std::string& address) override { return record("open " + address); }
    Theme theme() override { return Theme::dark; }
    std::string shell_version() override { return "test shell"; }

private:
    Result<void> record(std::string call) {
        calls.push_back(std::move(call));
        return {};
    }
};

}  // namespace tessivar
