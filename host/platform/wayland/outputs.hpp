#pragma once
// The compositor's outputs as this process sees them through its own event
// queue on GDK's connection: name and layout place (xdg-output), device size
// and integer scale (wl_output), and the globals that capture needs (wl_shm,
// wlr screencopy). Its events are handled only when asked, never from GDK's
// dispatch. An output the compositor takes away is only marked gone while
// the events come in, and erased at the next refresh, where nothing holds it.
#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "result.hpp"
#include "virtual_screen.hpp"
#include "wayland_proxy.hpp"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace tessivar::wayland {

struct Output {
    uint32_t global = 0;
    std::string name;      // "HEADLESS-1", "DP-2"...
    int32_t x = 0, y = 0;  // layout (logical) coordinates
    int32_t logical_width = 0, logical_height = 0;
    int32_t width = 0, height = 0;  // device pixels of the current mode
    int32_t scale = 1;
    bool gone = false;  // removed by the compositor; erased at the next refresh
    Proxy<wl_output> output;
    Proxy<zxdg_output_v1> xdg_output;

    OutputPlace place() const { return {x, y, logical_width, logical_height, width, height, scale}; }
};

class Outputs {
public:
    // Binds what the compositor offers on `display`; fails without wl_shm.
    static Result<std::unique_ptr<Outputs>> connect(wl_display* display);
    ~Outputs();
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;

    // Takes in what changed since the last call: outputs plugged or gone.
    void refresh();
    // Waits until the compositor has answered every request sent on this
    // queue, or fails at `deadline`.
    Result<void> round_trip(std::chrono::steady_clock::time_point deadline);
    // Handles this queue's events until `done` holds, or fails at `deadline`.
    Result<void> dispatch_until(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline);
    // The output the compositor announced as `global`, unless it is gone.
    const Output* find(uint32_t global) const;

    // Outputs marked gone stay listed until the next refresh.
    const std::vector<std::unique_ptr<Output>>& list() const { return outputs_; }
    wl_display* display() const { return display_; }
    wl_event_queue* queue() const { return queue_; }
    wl_shm* shm() const { return shm_.get(); }
    zwlr_screencopy_manager_v1* screencopy() const { return screencopy_.get(); }

private:
    Outputs() = default;
    static void on_global(void* self, wl_registry*, uint32_t name, const char* interface, uint32_t version);
    static void on_global_remove(void* self, wl_registry*, uint32_t name);
    void describe(Output& output);

    wl_display* display_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    Proxy<wl_display> queued_display_;  // a wrapper whose requests answer on queue_
    Proxy<wl_registry> registry_;
    Proxy<wl_shm> shm_;
    Proxy<zxdg_output_manager_v1> xdg_outputs_;
    Proxy<zwlr_screencopy_manager_v1> screencopy_;
    std::vector<std::unique_ptr<Output>> outputs_;
};

}  // namespace tessivar::wayland
