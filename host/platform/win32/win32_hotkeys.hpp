#pragma once
// System-wide hotkeys on Win32: RegisterHotKey on the event loop's window, one
// notification per press (no key repeat).
#include <cstdint>
#include <functional>
#include <vector>

#include "event_loop.hpp"
#include "global_hotkeys.hpp"

namespace tessivar::win32 {

class Win32Hotkeys final : public GlobalHotkeys {
public:
    explicit Win32Hotkeys(EventLoop& loop);
    ~Win32Hotkeys() override;
    Win32Hotkeys(const Win32Hotkeys&) = delete;
    Win32Hotkeys& operator=(const Win32Hotkeys&) = delete;

    void on_press(std::function<void(uint32_t)> handler) { handler_ = std::move(handler); }

    // Fails when the combination has no key here or another program holds it.
    Result<void> grab(uint32_t id, const Hotkey& hotkey) override;
    void release(uint32_t id) override;

private:
    void pressed(uint32_t id);

    EventLoop& loop_;
    std::vector<uint32_t> grabbed_;
    std::function<void(uint32_t)> handler_;
};

}  // namespace tessivar::win32
