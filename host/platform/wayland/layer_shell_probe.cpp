#include "layer_shell_probe.hpp"

#include <wayland-client.h>

#include <memory>
#include <string_view>

namespace tessivar::wayland {
namespace {

struct Disconnect {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
struct DestroyRegistry {
    void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
};

constexpr std::string_view layer_shell_interface = "zwlr_layer_shell_v1";

void on_global(void* found, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (interface == layer_shell_interface) *static_cast<bool*>(found) = true;
}

void on_global_remove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener listener{on_global, on_global_remove};

}  // namespace

LayerShell probe_layer_shell() {
    const std::unique_ptr<wl_display, Disconnect> display{wl_display_connect(nullptr)};
    if (!display) return LayerShell::unknown;
    const std::unique_ptr<wl_registry, DestroyRegistry> registry{wl_display_get_registry(display.get())};
    bool found = false;
    wl_registry_add_listener(registry.get(), &listener, &found);
    // One round trip: the compositor has announced every global by its end.
    if (wl_display_roundtrip(display.get()) < 0) return LayerShell::unknown;
    return found ? LayerShell::offered : LayerShell::missing;
}

}  // namespace tessivar::wayland
