// The lens benchmark's eyes and hands on the X server: real input through
// XTEST (what xdotool sends), screen polling through MIT-SHM, window moves
// through ConfigureNotify. Links libX11, libXext and libXtst only.
// Reads one command per line on stdin and answers one line on stdout:
//   grab X Y W H PATH       the root rectangle as BGRX bytes in PATH -> OK
//   key                     presses and releases Ctrl+Alt+A -> OK
//   letter L                the letter that key, toggle and press use from now
//                           on (a by default: the program's; the floor peer's is b) -> OK
//   distance W H SHIFT A B  how far apart two grabs look -> DISTANCE <0-255> <dx> <dy>
//   toggle X Y W H REF DISTANCE SHIFT TIMEOUT_MS WINDOW [PREVIOUS]
//       presses Ctrl+Alt+A and polls the rectangle until it has changed and
//       lies within DISTANCE of REF (BGRX, as grab writes it) ->
//       TOGGLE <ms to map> <ms to first change> <ms to match> <polls> <stale>
//       where <stale> counts the new frames before the match that showed
//       PREVIOUS (the picture the lens held before) instead
//   press WINDOW TIMEOUT_MS
//       presses Ctrl+Alt+A and waits for WINDOW to be mapped or unmapped ->
//       PRESS <ms> MAP|UNMAP, or PRESS -1 NONE after TIMEOUT_MS
//   chord down|up           presses or releases Shift+Ctrl+A -> OK
//   move X Y                moves the pointer to root (X, Y) -> OK
//   follow WINDOW X0 Y0 DX DY COUNT HZ HALF_W HALF_H
//       moves the pointer COUNT times at HZ along (X0 + i DX, Y0 + i DY) and
//       watches the window, expected at (pointer - HALF) ->
//       FOLLOW <seconds> <distinct window positions> <latencies in ms, comma-separated>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>  // ppoll

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pixel_distance.hpp"
#include "x11_shm_grab.hpp"

namespace {

using bench::Distance;
using bench::equal_fraction;
using bench::read_pixels;
using bench::shifted_distance;
using bench::ShmGrab;

double now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

KeySym toggle_letter = XK_a;

void press_toggle(Display* display, double* pressed_at) {
    const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
    const KeyCode a = XKeysymToKeycode(display, toggle_letter);
    XTestFakeKeyEvent(display, ctrl, True, CurrentTime);
    XTestFakeKeyEvent(display, alt, True, CurrentTime);
    XSync(display, False);
    // The hotkey fires on the press of A with the modifiers already down.
    if (pressed_at) *pressed_at = now_ms();
    XTestFakeKeyEvent(display, a, True, CurrentTime);
    XFlush(display);
    XTestFakeKeyEvent(display, a, False, CurrentTime);
    XTestFakeKeyEvent(display, alt, False, CurrentTime);
    XTestFakeKeyEvent(display, ctrl, False, CurrentTime);
    XSync(display, False);
}

void press(Display* display, Window window, double timeout_ms) {
    XSelectInput(display, window, StructureNotifyMask);
    XSync(display, False);
    while (XPending(display)) {
        XEvent stale;
        XNextEvent(display, &stale);
    }
    double pressed = 0;
    press_toggle(display, &pressed);
    const int fd = ConnectionNumber(display);
    const char* seen = nullptr;
    double elapsed = -1;
    while (!seen && now_ms() - pressed < timeout_ms) {
        while (!seen && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.window == window) seen = "MAP";
            if (event.type == UnmapNotify && event.xunmap.window == window) seen = "UNMAP";
            if (seen) elapsed = now_ms() - pressed;
        }
        if (seen) break;
        const double left = timeout_ms - (now_ms() - pressed);
        const timespec timeout{0, left > 0 ? long(std::min(left, 100.0) * 1e6) : 0};
        pollfd waiting{fd, POLLIN, 0};
        ppoll(&waiting, 1, &timeout, nullptr);
    }
    XSelectInput(display, window, NoEventMask);
    std::printf("PRESS %.3f %s\n", elapsed, seen ? seen : "NONE");
}

// The hold combination, pressed in order or released in reverse.
void chord(Display* display, bool down) {
    const KeySym keys[] = {XK_Shift_L, XK_Control_L, XK_a};
    for (int i = 0; i < 3; ++i) {
        const KeySym key = keys[down ? i : 2 - i];
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), down ? True : False, CurrentTime);
    }
    XSync(display, False);
}

void grab(Display* display, int x, int y, int w, int h, const std::string& path) {
    ShmGrab shot(display, w, h);
    const uint32_t* pixels = shot.take(x, y);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pixels), std::streamsize(w * h * 4));
    std::printf("OK\n");
}

void toggle(Display* display, int x, int y, int w, int h, const std::string& reference, double max_distance,
            int max_shift, double timeout_ms, Window window, const std::string& previous) {
    const std::vector<uint32_t> expected = read_pixels(reference);
    const std::vector<uint32_t> stale = previous.empty() ? std::vector<uint32_t>{} : read_pixels(previous);
    ShmGrab shot(display, w, h);
    const uint32_t* first = shot.take(x, y);
    const std::vector<uint32_t> before(first, first + shot.pixels());
    std::vector<uint32_t> last = before;
    int stale_frames = 0;
    XSelectInput(display, window, StructureNotifyMask);
    XSync(display, False);
    while (XPending(display)) {
        XEvent stale;
        XNextEvent(display, &stale);
    }

    double pressed = 0, mapped = -1, changed = -1, matched = -1;
    press_toggle(display, &pressed);
    long polls = 0;
    while (now_ms() - pressed < timeout_ms) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.window == window && mapped < 0) mapped = now_ms() - pressed;
        }
        const uint32_t* seen = shot.take(x, y);
        ++polls;
        const double t = now_ms() - pressed;
        if (changed < 0 && equal_fraction(seen, before, shot.pixels()) < 0.99) changed = t;
        if (changed >= 0 && shifted_distance(seen, expected.data(), w, h, max_shift).value <= max_distance) {
            matched = t;
            break;
        }
        // A new frame that is not the fresh picture: is it the previous one?
        if (changed >= 0 && !stale.empty() && equal_fraction(seen, last, shot.pixels()) < 1.0 &&
            shifted_distance(seen, stale.data(), w, h, max_shift).value <= max_distance)
            ++stale_frames;
        last.assign(seen, seen + shot.pixels());
    }
    XSelectInput(display, window, NoEventMask);
    std::printf("TOGGLE %.3f %.3f %.3f %ld %d\n", mapped, changed, matched, polls, stale_frames);
}

Window top_level(Display* display, Window window) {
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return window;
        if (children) XFree(children);
        if (parent == root || parent == 0) return window;
        window = parent;
    }
}

void follow(Display* display, Window window, int x0, int y0, int dx, int dy, int count, double hz, int half_w,
            int half_h) {
    // The window manager moves a frame around the lens: watch the frame and
    // translate its place to the lens's with their fixed offset.
    const Window frame = top_level(display, window);
    Window child = 0;
    int lens_x = 0, lens_y = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &lens_x, &lens_y, &child);
    XWindowAttributes frame_attributes{};
    XGetWindowAttributes(display, frame, &frame_attributes);
    const int offset_x = lens_x - frame_attributes.x, offset_y = lens_y - frame_attributes.y;
    XSelectInput(display, frame, StructureNotifyMask);
    XSync(display, False);
    while (XPending(display)) {
        XEvent stale;
        XNextEvent(display, &stale);
    }

    std::map<std::pair<int, int>, double> moved_at;  // pointer place -> when it was set
    std::vector<double> latencies;
    int positions = 0, last_x = lens_x, last_y = lens_y;
    const double period = 1000.0 / hz;
    const double start = now_ms();
    double last_event = start;
    int sent = 0;
    const int fd = ConnectionNumber(display);
    // Keep listening a little after the last move for the window to catch up.
    while (sent < count || now_ms() - start < (count * period) + 250) {
        const double due = start + sent * period;
        if (sent < count && now_ms() >= due) {
            const int px = x0 + sent * dx, py = y0 + sent * dy;
            XTestFakeMotionEvent(display, -1, px, py, CurrentTime);
            XFlush(display);
            moved_at[{px, py}] = now_ms();
            ++sent;
            continue;
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != ConfigureNotify || event.xconfigure.window != frame) continue;
            const int wx = event.xconfigure.x + offset_x, wy = event.xconfigure.y + offset_y;
            if (wx == last_x && wy == last_y) continue;
            last_x = wx, last_y = wy;
            const double t = now_ms();
            ++positions;
            last_event = t;
            const auto found = moved_at.find({wx + half_w, wy + half_h});
            if (found != moved_at.end()) latencies.push_back(t - found->second);
        }
        // Sleep until the next move is due or the server speaks.
        const double wait_ms = sent < count ? start + sent * period - now_ms() : 5.0;
        const timespec timeout{0, wait_ms > 0 ? long(wait_ms * 1e6) : 0};
        pollfd waiting{fd, POLLIN, 0};
        ppoll(&waiting, 1, &timeout, nullptr);
    }
    XSelectInput(display, frame, NoEventMask);
    std::printf("FOLLOW %.4f %d ", (last_event - start) / 1000.0, positions);
    for (size_t i = 0; i < latencies.size(); ++i) std::printf("%s%.3f", i ? "," : "", latencies[i]);
    std::printf("\n");
}

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "lens_probe: can't open the display\n");
        return 1;
    }
    int ignore = 0;
    if (!XShmQueryExtension(display) || !XTestQueryExtension(display, &ignore, &ignore, &ignore, &ignore)) {
        std::fprintf(stderr, "lens_probe: MIT-SHM and XTEST are needed\n");
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "grab") {
            int x, y, w, h;
            std::string path;
            in >> x >> y >> w >> h >> path;
            grab(display, x, y, w, h, path);
        } else if (command == "distance") {
            int w, h, shift;
            std::string a, b;
            in >> w >> h >> shift >> a >> b;
            const Distance d = shifted_distance(read_pixels(a).data(), read_pixels(b).data(), w, h, shift);
            std::printf("DISTANCE %.3f %d %d\n", d.value, d.dx, d.dy);
        } else if (command == "letter") {
            std::string letter;
            in >> letter;
            toggle_letter = XStringToKeysym(letter.c_str());
            std::printf(toggle_letter == NoSymbol ? "ERROR no such key\n" : "OK\n");
        } else if (command == "key") {
            press_toggle(display, nullptr);
            std::printf("OK\n");
        } else if (command == "toggle") {
            int x, y, w, h;
            std::string reference;
            double max_distance, timeout;
            int max_shift;
            Window window;
            std::string previous;
            in >> x >> y >> w >> h >> reference >> max_distance >> max_shift >> timeout >> window >> previous;
            toggle(display, x, y, w, h, reference, max_distance, max_shift, timeout, window, previous);
        } else if (command == "press") {
            Window window;
            double timeout;
            in >> window >> timeout;
            press(display, window, timeout);
        } else if (command == "chord") {
            std::string direction;
            in >> direction;
            chord(display, direction == "down");
            std::printf("OK\n");
        } else if (command == "move") {
            int x, y;
            in >> x >> y;
            XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
            XSync(display, False);
            std::printf("OK\n");
        } else if (command == "follow") {
            Window window;
            int x0, y0, dx, dy, count, half_w, half_h;
            double hz;
            in >> window >> x0 >> y0 >> dx >> dy >> count >> hz >> half_w >> half_h;
            follow(display, window, x0, y0, dx, dy, count, hz, half_w, half_h);
        } else {
            std::printf("ERROR unknown command\n");
        }
        std::fflush(stdout);
    }
    XCloseDisplay(display);
}
