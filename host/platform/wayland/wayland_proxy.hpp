#pragma once
// Owners of the Wayland client objects this shell keeps, each destroyed the
// way its interface asks.
#include <wayland-client.h>

#include <memory>

#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace tessivar::wayland {

struct ProxyDestroyer {
    // Only wrappers made with wl_proxy_create_wrapper: the display itself is GDK's.
    void operator()(wl_display* wrapper) const { wl_proxy_wrapper_destroy(wrapper); }
    void operator()(wl_registry* proxy) const { wl_registry_destroy(proxy); }
    void operator()(wl_callback* proxy) const { wl_callback_destroy(proxy); }
    void operator()(wl_output* proxy) const { wl_output_destroy(proxy); }
    void operator()(wl_shm* proxy) const { wl_shm_destroy(proxy); }
    void operator()(wl_shm_pool* proxy) const { wl_shm_pool_destroy(proxy); }
    void operator()(wl_buffer* proxy) const { wl_buffer_destroy(proxy); }
    void operator()(zxdg_output_manager_v1* proxy) const { zxdg_output_manager_v1_destroy(proxy); }
    void operator()(zxdg_output_v1* proxy) const { zxdg_output_v1_destroy(proxy); }
    void operator()(zwlr_screencopy_manager_v1* proxy) const { zwlr_screencopy_manager_v1_destroy(proxy); }
    void operator()(zwlr_screencopy_frame_v1* proxy) const { zwlr_screencopy_frame_v1_destroy(proxy); }
};

template <class T>
using Proxy = std::unique_ptr<T, ProxyDestroyer>;

}  // namespace tessivar::wayland
