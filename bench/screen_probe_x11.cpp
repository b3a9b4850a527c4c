// The screen probe on X: pictures through MIT-SHM, pointer and wheel through
// XTEST (what xdotool sends). X has no frames to wait for: a picture shows
// what the server holds when it is taken.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>  // ppoll

#include <algorithm>
#include <cstdio>
#include <memory>

#include "screen_probe.hpp"
#include "x11_shm_grab.hpp"

namespace {

// Polling faster than this only takes the server's time from the program watched.
constexpr double min_interval_ms = 1.0;

class X11Screen final : public bench::Screen {
public:
    explicit X11Screen(Display* display) : display_(display) {}

    void request(int x, int y, int width, int height) override {
        if (!grab_ || grab_->width() != width || grab_->height() != height)
            grab_ = std::make_unique<bench::ShmGrab>(display_, width, height);
        x_ = x, y_ = y, pending_ = true;
    }

    bool wait(double timeout_ms, bench::Frame& frame) override {
        const double due = std::max(bench::now_ms(), last_ + min_interval_ms);
        if (!pending_ || due - bench::now_ms() > timeout_ms) {
            sleep_ms(timeout_ms);
            return false;
        }
        sleep_ms(due - bench::now_ms());
        const uint32_t* pixels = grab_->take(x_, y_);
        last_ = frame.shown_ms = bench::now_ms();
        frame.pixels.assign(pixels, pixels + grab_->pixels());
        frame.width = grab_->width(), frame.height = grab_->height();
        pending_ = false;
        return true;
    }

    void move(int x, int y) override {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XFlush(display_);
    }

    void settle() override { XSync(display_, False); }

    void wheel(int notches) override {
        const unsigned button = notches < 0 ? 4 : 5;
        for (int i = 0; i < std::abs(notches); ++i) {
            XTestFakeButtonEvent(display_, button, True, CurrentTime);
            XTestFakeButtonEvent(display_, button, False, CurrentTime);
        }
        XFlush(display_);
    }

private:
    static void sleep_ms(double ms) {
        if (ms <= 0) return;
        const timespec span{long(ms / 1000), long((ms - double(long(ms / 1000)) * 1000) * 1e6)};
        ppoll(nullptr, 0, &span, nullptr);
    }

    Display* display_;
    std::unique_ptr<bench::ShmGrab> grab_;
    int x_ = 0, y_ = 0;
    bool pending_ = false;
    double last_ = 0;
};

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "screen_probe_x11: can't open the display\n");
        return 1;
    }
    int ignore = 0;
    if (!XShmQueryExtension(display) || !XTestQueryExtension(display, &ignore, &ignore, &ignore, &ignore)) {
        std::fprintf(stderr, "screen_probe_x11: MIT-SHM and XTEST are needed\n");
        return 1;
    }
    int status = 0;
    {
        X11Screen screen(display);
        status = bench::serve(screen);
    }
    XCloseDisplay(display);
    return status;
}
