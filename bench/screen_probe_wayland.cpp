// The screen probe on a wlroots compositor: pictures through wlr screencopy,
// pointer and wheel through a wlr virtual pointer kept for the whole run.
// A screencopy picture is the next frame the compositor presents; its time is
// that frame's presentation time from the `ready` event. One output, scale 1.
#include <linux/input-event-codes.h>
#include <poll.h>  // ppoll
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "screen_probe.hpp"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

[[noreturn]] void give_up(const char* why) {
    std::fprintf(stderr, "screen_probe_wayland: %s\n", why);
    std::exit(1);
}

// A wl_buffer over a private memfd, mapped here as well.
class ShmBuffer {
public:
    ShmBuffer(wl_shm* shm, uint32_t format, int width, int height, int stride)
        : format_(format), width_(width), height_(height), stride_(stride), size_(size_t(stride) * size_t(height)) {
        const int fd = memfd_create("screen-probe", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(size_)) != 0) give_up("no shared memory");
        data_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (data_ == MAP_FAILED) give_up("no shared memory");
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(size_));
        buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
        wl_shm_pool_destroy(pool);
        close(fd);
    }
    ~ShmBuffer() {
        wl_buffer_destroy(buffer_);
        munmap(data_, size_);
    }
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    bool fits(uint32_t format, int width, int height, int stride) const {
        return format == format_ && width == width_ && height == height_ && stride == stride_;
    }
    wl_buffer* get() const { return buffer_; }
    const uint32_t* row(int y) const {
        return reinterpret_cast<const uint32_t*>(static_cast<const char*>(data_) + size_t(y) * size_t(stride_));
    }

private:
    uint32_t format_;
    int width_, height_, stride_;
    size_t size_;
    void* data_ = nullptr;
    wl_buffer* buffer_ = nullptr;
};

class WaylandScreen final : public bench::Screen {
public:
    WaylandScreen() {
        display_ = wl_display_connect(nullptr);
        if (!display_) give_up("no Wayland display");
        wl_registry_add_listener(wl_display_get_registry(display_), &registry_listener, this);
        wl_display_roundtrip(display_);
        if (!screencopy_ || !pointers_ || !output_ || !shm_)
            give_up("the compositor lacks screencopy or a virtual pointer");
        wl_output_add_listener(output_, &output_listener, this);
        wl_display_roundtrip(display_);
        pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointers_, seat_);
        wl_display_roundtrip(display_);
    }
    ~WaylandScreen() override {
        if (unstamped_)
            std::fprintf(stderr, "screen_probe_wayland: %ld of %ld pictures timed by their arrival\n", unstamped_,
                         pictures_);
        if (frame_) zwlr_screencopy_frame_v1_destroy(frame_);
        buffer_.reset();
        zwlr_virtual_pointer_v1_destroy(pointer_);
        wl_display_roundtrip(display_);
        wl_display_disconnect(display_);
    }
    WaylandScreen(const WaylandScreen&) = delete;
    WaylandScreen& operator=(const WaylandScreen&) = delete;

    void request(int x, int y, int width, int height) override {
        if (frame_) zwlr_screencopy_frame_v1_destroy(frame_);
        ready_ = false;
        frame_ = zwlr_screencopy_manager_v1_capture_output_region(screencopy_, 0, output_, x, y, width, height);
        zwlr_screencopy_frame_v1_add_listener(frame_, &frame_listener, this);
        wl_display_flush(display_);
    }

    bool wait(double timeout_ms, bench::Frame& frame) override {
        const double deadline = bench::now_ms() + timeout_ms;
        for (;;) {
            if (ready_) {
                ready_ = false;
                frame = std::move(received_);
                return true;
            }
            const double left = deadline - bench::now_ms();
            if (left <= 0) return false;
            dispatch(left);
        }
    }

    void move(int x, int y) override {
        zwlr_virtual_pointer_v1_motion_absolute(pointer_, stamp(), uint32_t(x), uint32_t(y), uint32_t(width_),
                                                uint32_t(height_));
        zwlr_virtual_pointer_v1_frame(pointer_);
        wl_display_flush(display_);
    }

    void settle() override {
        if (wl_display_roundtrip(display_) < 0) give_up("the Wayland connection is lost");
    }

    // One event a notch, as a wheel sends them.
    void wheel(int notches) override {
        const int step = notches < 0 ? -1 : 1;
        for (int i = 0; i < std::abs(notches); ++i) {
            zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
            zwlr_virtual_pointer_v1_axis_discrete(pointer_, stamp(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                                  wl_fixed_from_int(15 * step), step);
            zwlr_virtual_pointer_v1_frame(pointer_);
        }
        wl_display_flush(display_);
    }

private:
    static uint32_t stamp() { return uint32_t(bench::now_ms()); }

    void dispatch(double timeout_ms) {
        while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
        wl_display_flush(display_);
        pollfd waiting{wl_display_get_fd(display_), POLLIN, 0};
        const timespec span{long(timeout_ms / 1000), long((timeout_ms - double(long(timeout_ms / 1000)) * 1000) * 1e6)};
        if (ppoll(&waiting, 1, &span, nullptr) > 0) {
            if (wl_display_read_events(display_) < 0) give_up("the Wayland connection is lost");
        } else {
            wl_display_cancel_read(display_);
        }
        if (wl_display_dispatch_pending(display_) < 0) give_up("the Wayland connection is lost");
    }

    static void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
        auto* self = static_cast<WaylandScreen*>(data);
        auto bind = [&](const wl_interface* kind) { return wl_registry_bind(registry, name, kind, 1); };
        if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0)
            self->screencopy_ = static_cast<zwlr_screencopy_manager_v1*>(bind(&zwlr_screencopy_manager_v1_interface));
        else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
            self->pointers_ =
                static_cast<zwlr_virtual_pointer_manager_v1*>(bind(&zwlr_virtual_pointer_manager_v1_interface));
        else if (std::strcmp(interface, wl_output_interface.name) == 0 && !self->output_)
            self->output_ = static_cast<wl_output*>(bind(&wl_output_interface));
        else if (std::strcmp(interface, wl_shm_interface.name) == 0)
            self->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface));
        else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_)
            self->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface));
    }
    static void on_global_remove(void*, wl_registry*, uint32_t) {}
    static constexpr wl_registry_listener registry_listener{on_global, on_global_remove};

    static void on_geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                            int32_t) {}
    static void on_mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        auto* self = static_cast<WaylandScreen*>(data);
        if (flags & WL_OUTPUT_MODE_CURRENT) self->width_ = width, self->height_ = height;
    }
    static void on_done(void*, wl_output*) {}
    static void on_scale(void*, wl_output*, int32_t) {}
    static void on_name(void*, wl_output*, const char*) {}
    static void on_description(void*, wl_output*, const char*) {}
    static constexpr wl_output_listener output_listener{on_geometry, on_mode, on_done,
                                                        on_scale,    on_name, on_description};

    static void on_buffer(void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width, uint32_t height,
                          uint32_t stride) {
        auto* self = static_cast<WaylandScreen*>(data);
        if (format != WL_SHM_FORMAT_XRGB8888 && format != WL_SHM_FORMAT_ARGB8888 && format != WL_SHM_FORMAT_XBGR8888 &&
            format != WL_SHM_FORMAT_ABGR8888)
            give_up("the compositor offers an unknown pixel format");
        if (!self->buffer_ || !self->buffer_->fits(format, int(width), int(height), int(stride)))
            self->buffer_ = std::make_unique<ShmBuffer>(self->shm_, format, int(width), int(height), int(stride));
        self->format_ = format, self->frame_width_ = int(width), self->frame_height_ = int(height);
        self->y_invert_ = false;
        zwlr_screencopy_frame_v1_copy(frame, self->buffer_->get());
    }
    static void on_flags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
        static_cast<WaylandScreen*>(data)->y_invert_ = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
    }
    static void on_ready(void* data, zwlr_screencopy_frame_v1*, uint32_t sec_hi, uint32_t sec_lo, uint32_t nsec) {
        auto* self = static_cast<WaylandScreen*>(data);
        bench::Frame& out = self->received_;
        out.width = self->frame_width_, out.height = self->frame_height_;
        out.pixels.resize(size_t(out.width) * size_t(out.height));
        const bool swap = self->format_ == WL_SHM_FORMAT_XBGR8888 || self->format_ == WL_SHM_FORMAT_ABGR8888;
        for (int y = 0; y < out.height; ++y) {
            const uint32_t* row = self->buffer_->row(self->y_invert_ ? out.height - 1 - y : y);
            for (int x = 0; x < out.width; ++x) {
                const uint32_t p = row[x];
                out.pixels[size_t(y) * size_t(out.width) + size_t(x)] =
                    swap ? ((p & 0xff) << 16) | (p & 0xff00) | ((p >> 16) & 0xff) : p & 0xffffff;
            }
        }
        // wlroots presents on CLOCK_MONOTONIC; a stamp from another clock
        // would fall outside the last minute, and then the arrival stands in.
        const double presented = (double((uint64_t(sec_hi) << 32) | sec_lo) * 1e3) + double(nsec) / 1e6;
        const double arrived = bench::now_ms();
        const bool usable = presented <= arrived && presented > arrived - 60000;
        out.shown_ms = usable ? presented : arrived;
        ++self->pictures_;
        self->unstamped_ += !usable;
        zwlr_screencopy_frame_v1_destroy(self->frame_);
        self->frame_ = nullptr;
        self->ready_ = true;
    }
    static void on_failed(void*, zwlr_screencopy_frame_v1*) { give_up("the compositor failed a capture"); }
    static void on_damage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void on_dmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}
    static void on_buffer_done(void*, zwlr_screencopy_frame_v1*) {}
    static constexpr zwlr_screencopy_frame_v1_listener frame_listener{on_buffer, on_flags,  on_ready,      on_failed,
                                                                      on_damage, on_dmabuf, on_buffer_done};

    wl_display* display_ = nullptr;
    zwlr_screencopy_manager_v1* screencopy_ = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    wl_output* output_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    int width_ = 0, height_ = 0;
    zwlr_screencopy_frame_v1* frame_ = nullptr;
    std::unique_ptr<ShmBuffer> buffer_;
    uint32_t format_ = 0;
    int frame_width_ = 0, frame_height_ = 0;
    bool y_invert_ = false, ready_ = false;
    long pictures_ = 0, unstamped_ = 0;  // pictures without a presentation time of this clock
    bench::Frame received_;
};

}  // namespace

int main() {
    WaylandScreen screen;
    return bench::serve(screen);
}
