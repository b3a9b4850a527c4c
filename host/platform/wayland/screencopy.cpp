#include "screencopy.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "file_descriptor.hpp"
#include "wayland_config.hpp"

namespace tessivar::wayland {

// A wl_buffer over a private memfd, mapped here as well.
class ShmBuffer {
public:
    static Result<std::unique_ptr<ShmBuffer>> create(wl_shm* shm, uint32_t format, uint32_t width, uint32_t height,
                                                     uint32_t stride) {
        const size_t size = size_t(stride) * height;
        platform::FileDescriptor fd{memfd_create("tessivar-capture", MFD_CLOEXEC)};
        if (!fd.valid()) return fail(std::string("memfd_create: ") + std::strerror(errno));
        if (ftruncate(fd.get(), off_t(size)) != 0) return fail(std::string("ftruncate: ") + std::strerror(errno));
        void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
        if (pixels == MAP_FAILED) return fail(std::string("mmap: ") + std::strerror(errno));
        std::unique_ptr<ShmBuffer> buffer{new ShmBuffer};
        buffer->pixels_ = static_cast<std::byte*>(pixels);
        buffer->size_ = size;
        buffer->format_ = format, buffer->width_ = width, buffer->height_ = height, buffer->stride_ = stride;
        const Proxy<wl_shm_pool> pool{wl_shm_create_pool(shm, fd.get(), int32_t(size))};
        buffer->buffer_.reset(
            wl_shm_pool_create_buffer(pool.get(), 0, int32_t(width), int32_t(height), int32_t(stride), format));
        return buffer;
    }
    ~ShmBuffer() {
        buffer_.reset();
        if (pixels_) munmap(pixels_, size_);
    }
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    bool fits(uint32_t format, uint32_t width, uint32_t height, uint32_t stride) const {
        return format == format_ && width == width_ && height == height_ && stride == stride_;
    }
    wl_buffer* get() const { return buffer_.get(); }
    std::byte* pixels() const { return pixels_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint32_t stride() const { return stride_; }
    uint32_t format() const { return format_; }

private:
    ShmBuffer() = default;
    std::byte* pixels_ = nullptr;
    size_t size_ = 0;
    uint32_t format_ = 0, width_ = 0, height_ = 0, stride_ = 0;
    Proxy<wl_buffer> buffer_;
};

namespace {

struct FrameState {
    bool shm_offered = false;
    uint32_t format = 0, width = 0, height = 0, stride = 0;
    bool described = false;  // every buffer kind is announced
    uint32_t flags = 0;
    bool ready = false, failed = false;
    uint32_t version = 1;
};

void on_buffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width, uint32_t height,
               uint32_t stride) {
    auto* state = static_cast<FrameState*>(data);
    state->shm_offered = true;
    state->format = format, state->width = width, state->height = height, state->stride = stride;
    // Before version 3 the shared-memory buffer is the only one announced.
    if (state->version < 3) state->described = true;
}

void on_flags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) { static_cast<FrameState*>(data)->flags = flags; }

void on_ready(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
    static_cast<FrameState*>(data)->ready = true;
}

void on_failed(void* data, zwlr_screencopy_frame_v1*) { static_cast<FrameState*>(data)->failed = true; }

void on_damage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}

void on_dmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}

void on_buffer_done(void* data, zwlr_screencopy_frame_v1*) { static_cast<FrameState*>(data)->described = true; }

constexpr zwlr_screencopy_frame_v1_listener frame_listener{on_buffer, on_flags,  on_ready,      on_failed,
                                                           on_damage, on_dmabuf, on_buffer_done};

bool four_byte_format(uint32_t format) {
    return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XBGR8888 ||
           format == WL_SHM_FORMAT_ABGR8888;
}

// Into the core's byte order (blue, green, red, unused) and top row first.
void normalise(std::byte* pixels, uint32_t width, uint32_t height, uint32_t stride, uint32_t format, bool y_invert) {
    if (format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888)
        swap_red_and_blue(pixels, width, height, stride);
    if (!y_invert) return;
    std::vector<std::byte> line(stride);
    for (uint32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(line.data(), pixels + size_t(top) * stride, stride);
        std::memcpy(pixels + size_t(top) * stride, pixels + size_t(bottom) * stride, stride);
        std::memcpy(pixels + size_t(bottom) * stride, line.data(), stride);
    }
}

}  // namespace

Screencopy::Screencopy(Outputs& outputs) : outputs_(outputs) {}

Screencopy::~Screencopy() = default;

Result<FrameView> Screencopy::capture(const Output& output) {
    if (!outputs_.screencopy())
        return fail(
            "the Wayland compositor offers no screen capture (neither wlr screencopy nor KWin's screenshot service)");
    // Every wait below may take the output away: only these copies outlive it.
    const uint32_t global = output.global;
    const std::string name = output.name;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wayland_answer_timeout_ms);
    FrameState state;
    state.version = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(outputs_.screencopy()));
    const Proxy<zwlr_screencopy_frame_v1> frame{
        zwlr_screencopy_manager_v1_capture_output(outputs_.screencopy(), 0, output.output.get())};
    zwlr_screencopy_frame_v1_add_listener(frame.get(), &frame_listener, &state);
    const auto answered = [&state, &global, this] { return state.failed || !outputs_.find(global); };
    if (auto waited = outputs_.dispatch_until([&] { return state.described || answered(); }, deadline); !waited)
        return fail("the compositor failed to capture " + name + ": " + waited.error().description);
    if (!outputs_.find(global)) return fail("the compositor failed to capture " + name + ": the output is gone");
    if (state.failed || !state.shm_offered) return fail("the compositor refused to capture " + name);
    if (state.width == 0 || state.height == 0) return fail("the compositor offers an empty picture of " + name);
    if (!four_byte_format(state.format) || state.stride < state.width * 4)
        return fail("the compositor offers an unknown pixel format for " + name);
    if (!buffer_ || !buffer_->fits(state.format, state.width, state.height, state.stride)) {
        buffer_.reset();
        auto buffer = ShmBuffer::create(outputs_.shm(), state.format, state.width, state.height, state.stride);
        if (!buffer) return std::unexpected(buffer.error());
        buffer_ = std::move(*buffer);
    }
    zwlr_screencopy_frame_v1_copy(frame.get(), buffer_->get());
    if (auto waited = outputs_.dispatch_until([&] { return state.ready || answered(); }, deadline); !waited)
        return fail("the compositor failed to capture " + name + ": " + waited.error().description);
    if (!outputs_.find(global)) return fail("the compositor failed to capture " + name + ": the output is gone");
    if (state.failed) return fail("the compositor failed to capture " + name);
    normalise(buffer_->pixels(), state.width, state.height, state.stride, state.format,
              state.flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT);
    return FrameView{buffer_->pixels(), state.width, state.height, state.stride};
}

}  // namespace tessivar::wayland
