// The command loop shared by both screen probes. One command per line on
// stdin, one answer line on stdout:
//   grab X Y W H PATH       the rectangle as BGRX bytes in PATH -> OK
//   watch match|differ X Y W H REF DISTANCE SHIFT TIMEOUT_MS
//       -> READY once REF (BGRX, as grab writes it) is read, then polls the
//       rectangle until it lies within DISTANCE of REF (match) or beyond it
//       (differ) -> WATCH <shown ms> <polls>, or WATCH -1 <polls> after TIMEOUT_MS
//   span Y X0 X1 RRGGBB     the first and last x of the row segment whose pixel
//       is not the colour RRGGBB (the lens over a plain desktop) -> SPAN <first> <last>, -1 -1 for none
//   move X Y                the pointer to (X, Y), once taken -> OK
//   wheel NOTCHES           the wheel, negative away from the user -> OK
//   track X0 Y DX COUNT HZ X_FROM X_TO OFFSET RRGGBB WATCH
//       moves the pointer COUNT times at HZ along (X0 + i DX, Y); with WATCH 1
//       polls the row Y from X_FROM to X_TO meanwhile and takes the lens's
//       left edge + OFFSET as the place it was drawn for ->
//       TRACK <seconds to the last new place> <distinct places> <pictures taken> <seconds in all>
//             <latencies in ms, comma-separated>
#include "screen_probe.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "pixel_distance.hpp"

namespace bench {

double now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

namespace {

// Longest wait for one picture before the probe gives up on the backend.
constexpr double picture_timeout_ms = 10000;

bool take(Screen& screen, int x, int y, int w, int h, Frame& frame) {
    screen.request(x, y, w, h);
    return screen.wait(picture_timeout_ms, frame);
}

// The first and last index whose pixel is not `background`, -1 for none.
std::pair<int, int> span(const std::vector<uint32_t>& row, uint32_t background) {
    int first = -1, last = -1;
    for (size_t i = 0; i < row.size(); ++i)
        if ((row[i] & 0xffffff) != background) {
            if (first < 0) first = int(i);
            last = int(i);
        }
    return {first, last};
}

bool watch(Screen& screen, std::istream& in) {
    std::string mode, reference;
    int x, y, w, h, shift;
    double distance, timeout_ms;
    in >> mode >> x >> y >> w >> h >> reference >> distance >> shift >> timeout_ms;
    const std::vector<uint32_t> expected = read_pixels(reference);
    if (expected.size() != size_t(w) * size_t(h)) {
        std::printf("ERROR %s holds no %dx%d picture\n", reference.c_str(), w, h);
        return true;
    }
    const bool match = mode == "match";
    std::printf("READY\n");
    std::fflush(stdout);
    const double start = now_ms();
    long polls = 0;
    Frame frame;
    while (now_ms() - start < timeout_ms) {
        if (!take(screen, x, y, w, h, frame)) return false;
        ++polls;
        const double value = shifted_distance(frame.pixels.data(), expected.data(), w, h, shift).value;
        if (match ? value <= distance : value > distance) {
            std::printf("WATCH %.3f %ld\n", frame.shown_ms, polls);
            return true;
        }
    }
    std::printf("WATCH -1 %ld\n", polls);
    return true;
}

bool track(Screen& screen, std::istream& in) {
    int x0, y, dx, count, from, to, offset, watching;
    double hz;
    std::string colour;
    in >> x0 >> y >> dx >> count >> hz >> from >> to >> offset >> colour >> watching;
    const uint32_t background = uint32_t(std::stoul(colour, nullptr, 16));
    std::map<int, double> moved_at;  // pointer x -> when it was sent
    std::vector<double> latencies;
    const double period = 1000.0 / hz, start = now_ms();
    double last_change = start;
    int sent = 0, positions = 0, pictures = 0, last_place = -1;
    bool requested = false;
    Frame frame;
    // Keep looking a little after the last move for the lens to catch up.
    while (sent < count || (watching && now_ms() - start < count * period + 250)) {
        if (sent < count && now_ms() >= start + sent * period) {
            const int px = x0 + sent * dx;
            screen.move(px, y);
            moved_at[px] = now_ms();
            ++sent;
            continue;
        }
        const double until_move = sent < count ? start + sent * period - now_ms() : 5.0;
        if (!watching) {
            screen.wait(std::max(0.0, until_move), frame);
            continue;
        }
        if (!requested) screen.request(from, y, to - from, 1), requested = true;
        if (!screen.wait(std::max(0.0, until_move), frame)) continue;
        requested = false;
        ++pictures;
        const int left = span(frame.pixels, background).first;
        if (left < 0) continue;
        const int place = from + left + offset;
        if (place == last_place) continue;
        last_place = place;
        ++positions;
        last_change = frame.shown_ms;
        const auto found = moved_at.find(place);
        if (found != moved_at.end()) latencies.push_back(frame.shown_ms - found->second);
    }
    screen.settle();
    const double all = (now_ms() - start) / 1000.0;
    std::printf("TRACK %.4f %d %d %.4f ", watching ? (last_change - start) / 1000.0 : all, positions, pictures, all);
    for (size_t i = 0; i < latencies.size(); ++i) std::printf("%s%.3f", i ? "," : "", latencies[i]);
    std::printf("\n");
    return true;
}

bool grab(Screen& screen, std::istream& in) {
    int x, y, w, h;
    std::string path;
    in >> x >> y >> w >> h >> path;
    Frame frame;
    if (!take(screen, x, y, w, h, frame)) return false;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(frame.pixels.data()), std::streamsize(frame.pixels.size() * 4));
    std::printf("OK\n");
    return true;
}

bool row_span(Screen& screen, std::istream& in) {
    int y, from, to;
    std::string colour;
    in >> y >> from >> to >> colour;
    Frame frame;
    if (!take(screen, from, y, to - from, 1, frame)) return false;
    const auto [first, last] = span(frame.pixels, uint32_t(std::stoul(colour, nullptr, 16)));
    std::printf("SPAN %d %d\n", first < 0 ? -1 : from + first, last < 0 ? -1 : from + last);
    return true;
}

}  // namespace

int serve(Screen& screen) {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        bool alive = true;
        if (command == "grab") {
            alive = grab(screen, in);
        } else if (command == "watch") {
            alive = watch(screen, in);
        } else if (command == "span") {
            alive = row_span(screen, in);
        } else if (command == "move") {
            int x, y;
            in >> x >> y;
            screen.move(x, y);
            screen.settle();
            std::printf("OK\n");
        } else if (command == "wheel") {
            int notches;
            in >> notches;
            screen.wheel(notches);
            screen.settle();
            std::printf("OK\n");
        } else if (command == "track") {
            alive = track(screen, in);
        } else {
            std::printf("ERROR unknown command\n");
        }
        if (!alive) {
            std::printf("ERROR the display is gone or refused a picture\n");
            std::fflush(stdout);
            return 1;
        }
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace bench
