#include "outputs.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "wayland_config.hpp"

namespace tessivar::wayland {
namespace {

constexpr uint32_t output_version = 2;  // scale and done
constexpr uint32_t xdg_output_version = 2;
constexpr uint32_t screencopy_version = 3;

template <class T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

void on_geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {}

void on_mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* output = static_cast<Output*>(data);
    output->width = width, output->height = height;
}

void on_output_done(void*, wl_output*) {}

void on_output_text(void*, wl_output*, const char*) {}

void on_scale(void* data, wl_output*, int32_t factor) { static_cast<Output*>(data)->scale = std::max(1, factor); }

constexpr wl_output_listener output_listener{on_geometry, on_mode,        on_output_done,
                                             on_scale,    on_output_text, on_output_text};

void on_logical_position(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* output = static_cast<Output*>(data);
    output->x = x, output->y = y;
}

void on_logical_size(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    auto* output = static_cast<Output*>(data);
    output->logical_width = width, output->logical_height = height;
}

void on_xdg_done(void*, zxdg_output_v1*) {}

void on_name(void* data, zxdg_output_v1*, const char* name) { static_cast<Output*>(data)->name = name; }

void on_description(void*, zxdg_output_v1*, const char*) {}

constexpr zxdg_output_v1_listener xdg_output_listener{on_logical_position, on_logical_size, on_xdg_done, on_name,
                                                      on_description};

}  // namespace

Result<std::unique_ptr<Outputs>> Outputs::connect(wl_display* display) {
    std::unique_ptr<Outputs> outputs{new Outputs};
    outputs->display_ = display;
    outputs->queue_ = wl_display_create_queue(display);
    if (!outputs->queue_) return fail("cannot make a Wayland event queue");
    // Created on our queue, the registry's events and all it binds stay there.
    outputs->queued_display_.reset(static_cast<wl_display*>(wl_proxy_create_wrapper(display)));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(outputs->queued_display_.get()), outputs->queue_);
    outputs->registry_.reset(wl_display_get_registry(outputs->queued_display_.get()));
    static constexpr wl_registry_listener listener{on_global, on_global_remove};
    wl_registry_add_listener(outputs->registry_.get(), &listener, outputs.get());
    // The first trip brings the globals, the second what each output says.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wayland_answer_timeout_ms);
    if (!outputs->round_trip(deadline) || !outputs->round_trip(deadline))
        return fail("the Wayland compositor does not answer");
    if (!outputs->shm_) return fail("the Wayland compositor offers no shared memory (wl_shm)");
    return outputs;
}

Outputs::~Outputs() {
    outputs_.clear();
    screencopy_.reset();
    xdg_outputs_.reset();
    shm_.reset();
    registry_.reset();
    queued_display_.reset();
    if (queue_) wl_event_queue_destroy(queue_);
}

Result<void> Outputs::dispatch_until(const std::function<bool()>& done,
                                     std::chrono::steady_clock::time_point deadline) {
    // GDK reads the same connection: prepare, poll and read, as every reader
    // of a shared connection must, so that neither steals the other's events.
    for (;;) {
        while (wl_display_prepare_read_queue(display_, queue_) != 0)
            if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return fail("the Wayland connection is lost");
        if (done()) {
            wl_display_cancel_read(display_);
            return {};
        }
        wl_display_flush(display_);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd waiting{wl_display_get_fd(display_), POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&waiting, 1, int(left.count())) : 0;
        if (ready <= 0) {
            const int error = errno;
            wl_display_cancel_read(display_);
            if (ready < 0 && error == EINTR) continue;
            if (ready < 0) return fail(std::string("poll: ") + std::strerror(error));
            return fail("the Wayland compositor did not answer within " +
                        std::to_string(wayland_answer_timeout_ms / 1000) + " s");
        }
        if (wl_display_read_events(display_) < 0) return fail("the Wayland connection is lost");
    }
}

Result<void> Outputs::round_trip(std::chrono::steady_clock::time_point deadline) {
    bool answered = false;
    static constexpr wl_callback_listener listener{
        [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
    const Proxy<wl_callback> sync{wl_display_sync(queued_display_.get())};
    wl_callback_add_listener(sync.get(), &listener, &answered);
    return dispatch_until([&answered] { return answered; }, deadline);
}

const Output* Outputs::find(uint32_t global) const {
    for (const auto& output : outputs_)
        if (output->global == global && !output->gone) return output.get();
    return nullptr;
}

void Outputs::refresh() {
    wl_display_dispatch_queue_pending(display_, queue_);
    std::erase_if(outputs_, [](const auto& output) { return output->gone; });
}

void Outputs::describe(Output& output) {
    wl_output_add_listener(output.output.get(), &output_listener, &output);
    if (!xdg_outputs_ || output.xdg_output) return;
    output.xdg_output.reset(zxdg_output_manager_v1_get_xdg_output(xdg_outputs_.get(), output.output.get()));
    zxdg_output_v1_add_listener(output.xdg_output.get(), &xdg_output_listener, &output);
}

void Outputs::on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* self = static_cast<Outputs*>(data);
    if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        self->shm_.reset(bind<wl_shm>(registry, name, &wl_shm_interface, version, 1));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        self->xdg_outputs_.reset(bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface,
                                                              version, xdg_output_version));
        // Outputs announced before the manager get their xdg-output now.
        for (auto& output : self->outputs_) {
            output->xdg_output.reset(
                zxdg_output_manager_v1_get_xdg_output(self->xdg_outputs_.get(), output->output.get()));
            zxdg_output_v1_add_listener(output->xdg_output.get(), &xdg_output_listener, output.get());
        }
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
        self->screencopy_.reset(bind<zwlr_screencopy_manager_v1>(registry, name, &zwlr_screencopy_manager_v1_interface,
                                                                 version, screencopy_version));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= output_version) {
        auto output = std::make_unique<Output>();
        output->global = name;
        output->name = "output-" + std::to_string(name);
        output->output.reset(bind<wl_output>(registry, name, &wl_output_interface, version, output_version));
        self->describe(*output);
        self->outputs_.push_back(std::move(output));
    }
}

void Outputs::on_global_remove(void* data, wl_registry*, uint32_t name) {
    // A capture may be waiting on this output: refresh erases it.
    for (const auto& output : static_cast<Outputs*>(data)->outputs_)
        if (output->global == name) output->gone = true;
}

}  // namespace tessivar::wayland
