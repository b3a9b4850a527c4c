#pragma once
// The Wayland benchmark's eyes and hands, one command loop over two display
// systems: each backend takes pictures of screen rectangles and moves the
// pointer and the wheel; the loop decides what the pictures show. Times are
// CLOCK_MONOTONIC milliseconds, comparable with the driver's clock.
#include <cstdint>
#include <vector>

namespace bench {

double now_ms();

// A picture of a screen rectangle: 0x00RRGGBB words, rows top first.
struct Frame {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    double shown_ms = 0;  // when the screen showed it, as well as the backend can tell
};

class Screen {
public:
    virtual ~Screen() = default;
    // Asks for a picture of the rectangle; it may arrive later.
    virtual void request(int x, int y, int width, int height) = 0;
    // Waits up to `timeout_ms` for the requested picture; false when none came yet.
    virtual bool wait(double timeout_ms, Frame& frame) = 0;
    // Sends a move of the pointer to screen (x, y) without waiting for it.
    virtual void move(int x, int y) = 0;
    // Waits until everything sent has been taken.
    virtual void settle() = 0;
    // Wheel notches; negative: away from the user (zoom in).
    virtual void wheel(int notches) = 0;
};

// Reads commands from stdin until it ends; 0, or 1 when the backend failed.
int serve(Screen& screen);

}  // namespace bench
