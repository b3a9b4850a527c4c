// Screen capture through MIT-SHM (libXext), with plain XGetImage as fallback.
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "connection.hpp"
#include "x11_display.hpp"

namespace tessivar::x11 {
namespace {

struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<XImage, ImageDestroyer>;

// A shared-memory segment attached to both this process and the X server.
class SharedSegment {
public:
    SharedSegment() = default;
    ~SharedSegment() { release(); }
    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;

    static Result<std::unique_ptr<SharedSegment>> attach(Display* display, size_t size) {
        auto segment = std::make_unique<SharedSegment>();
        segment->display_ = display;
        segment->info_.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (segment->info_.shmid < 0) return fail(std::string("shmget: ") + std::strerror(errno));
        void* address = shmat(segment->info_.shmid, nullptr, 0);
        // Linux removes a marked segment only after the last detach and still
        // lets the server attach it, so no exit path can leave it behind.
        shmctl(segment->info_.shmid, IPC_RMID, nullptr);
        if (address == reinterpret_cast<void*>(-1)) return fail(std::string("shmat: ") + std::strerror(errno));
        segment->info_.shmaddr = static_cast<char*>(address);
        segment->info_.readOnly = False;
        segment->size_ = size;

        x11::ErrorTrap trap(display);
        const bool attached = XShmAttach(display, &segment->info_);
        if (auto ok = trap.check(); !ok || !attached)
            return fail("the X server can't attach shared memory" +
                        (ok ? std::string() : ": " + ok.error().description));
        segment->server_attached_ = true;
        return segment;
    }

    XShmSegmentInfo* info() { return &info_; }
    size_t size() const { return size_; }

private:
    void release() {
        if (server_attached_) {
            XShmDetach(display_, &info_);
            XSync(display_, False);
        }
        if (info_.shmaddr != nullptr) shmdt(info_.shmaddr);
    }

    Display* display_ = nullptr;
    XShmSegmentInfo info_{};
    size_t size_ = 0;
    bool server_attached_ = false;
};

// Everything kept from one capture to the next: the segment is attached once
// and reused, and re-created only when a larger picture needs more room.
class Grabber {
public:
    explicit Grabber(Display* display) : display_(display), use_shm_(XShmQueryExtension(display)) {}
    ~Grabber() {
        // The header must go before its segment, without freeing the segment's memory.
        if (shm_image_) shm_image_->data = nullptr;
        shm_image_.reset();
        segment_.reset();
    }
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    Result<FrameView> grab(int x, int y, unsigned width, unsigned height) {
        if (use_shm_ && !prepare_shared(width, height)) {
            // SHM is listed but unusable (a remote server, another IPC
            // namespace): fall back for good.
            use_shm_ = false;
        }
        return use_shm_ ? grab_shared(x, y) : grab_plain(x, y, width, height);
    }

private:
    // An image header of the requested size over a segment large enough for it.
    bool prepare_shared(unsigned width, unsigned height) {
        Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
        const int depth = DefaultDepth(display_, DefaultScreen(display_));
        if (!shm_image_ || unsigned(shm_image_->width) != width || unsigned(shm_image_->height) != height) {
            if (shm_image_) shm_image_->data = nullptr;
            shm_image_.reset(XShmCreateImage(display_, visual, depth, ZPixmap, nullptr, segment_info(), width, height));
            if (!shm_image_) return false;
        }
        const size_t needed = size_t(shm_image_->bytes_per_line) * height;
        if (!segment_ || segment_->size() < needed) {
            shm_image_->data = nullptr;
            segment_.reset();
            auto segment = SharedSegment::attach(display_, needed);
            if (!segment) return false;
            segment_ = std::move(*segment);
        }
        shm_image_->obdata = reinterpret_cast<char*>(segment_->info());
        shm_image_->data = segment_->info()->shmaddr;
        return true;
    }

    Result<FrameView> grab_shared(int x, int y) {
        x11::ErrorTrap trap(display_);
        const bool copied = XShmGetImage(display_, DefaultRootWindow(display_), shm_image_.get(), x, y, AllPlanes);
        if (auto ok = trap.check(); !ok || !copied)
            return fail("XShmGetImage failed" + (ok ? std::string() : ": " + ok.error().description));
        return frame_of(*shm_image_);
    }

    Result<FrameView> grab_plain(int x, int y, unsigned width, unsigned height) {
        plain_image_.reset();
        x11::ErrorTrap trap(display_);
        plain_image_.reset(XGetImage(display_, DefaultRootWindow(display_), x, y, width, height, AllPlanes, ZPixmap));
        if (auto ok = trap.check(); !ok || !plain_image_)
            return fail("XGetImage failed" + (ok ? std::string() : ": " + ok.error().description));
        return frame_of(*plain_image_);
    }

    static Result<FrameView> frame_of(const XImage& image) {
        if (image.bits_per_pixel != 32 || image.byte_order != LSBFirst)
            return fail("unsupported pixel layout: " + std::to_string(image.bits_per_pixel) + " bits per pixel, " +
                        (image.byte_order == LSBFirst ? "LSB" : "MSB") + " first");
        return FrameView{reinterpret_cast<const std::byte*>(image.data), unsigned(image.width), unsigned(image.height),
                         size_t(image.bytes_per_line)};
    }

    XShmSegmentInfo* segment_info() { return segment_ ? segment_->info() : &no_segment_; }

    Display* display_;
    bool use_shm_;
    XShmSegmentInfo no_segment_{};
    std::unique_ptr<SharedSegment> segment_;
    ImagePtr shm_image_;
    ImagePtr plain_image_;
};

Result<void> check_visual(Display* display) {
    const Visual* visual = DefaultVisual(display, DefaultScreen(display));
    const int depth = DefaultDepth(display, DefaultScreen(display));
    if (visual->c_class != TrueColor || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
        visual->blue_mask != 0xFF)
        return fail("unsupported screen format: depth " + std::to_string(depth) +
                    ", only TrueColor with 8 bits per channel (masks ff0000/ff00/ff) is supported");
    return {};
}

Result<x11::Monitor> find_monitor(Display* display, const std::string& name) {
    auto monitors = TRY(x11::monitors(display));
    for (x11::Monitor& monitor : monitors)
        if (monitor.name == name) return std::move(monitor);
    return fail("the display " + name + " is no longer listed");
}

Result<void> check_inside_root(Display* display, int64_t x, int64_t y, int64_t width, int64_t height) {
    const auto root = TRY(x11::root_size(display));
    const int64_t root_width = root.width;
    const int64_t root_height = root.height;
    if (x < 0 || y < 0 || x + width > root_width || y + height > root_height)
        return fail("the rectangle " + std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) +
                    "+" + std::to_string(y) + " is not inside the " + std::to_string(root_width) + "x" +
                    std::to_string(root_height) + " screen");
    return {};
}

}  // namespace

Result<FrameView> grab_display_area(const DisplayDescription& display, int32_t x, int32_t y, int32_t width,
                                    int32_t height) {
    if (width <= 0 || height <= 0) return fail("the rectangle is empty");
    Display* const xdisplay = TRY(x11::connection());
    TRY(check_visual(xdisplay));

    const x11::Monitor monitor = TRY(find_monitor(xdisplay, display.device_name));
    const int64_t root_x = int64_t(monitor.x) + x;
    const int64_t root_y = int64_t(monitor.y) + y;
    TRY(check_inside_root(xdisplay, root_x, root_y, width, height));

    // Built on first use, after the connection, so it is torn down before it.
    static Grabber grabber(xdisplay);
    return grabber.grab(int(root_x), int(root_y), unsigned(width), unsigned(height));
}

}  // namespace tessivar::x11
