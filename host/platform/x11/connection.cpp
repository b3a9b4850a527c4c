// Links against Xlib and libXrandr (RandR 1.5 monitors).
#include "connection.hpp"

#include <X11/extensions/Xrandr.h>

#include <memory>

namespace tessivar::x11 {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

struct XFreer {
    void operator()(void* data) const { XFree(data); }
};

struct MonitorsFreer {
    void operator()(XRRMonitorInfo* monitors) const { XRRFreeMonitors(monitors); }
};

// The trap's state: Xlib calls the handler with no user data.
Display* trapped_display = nullptr;
XErrorHandler handler_before_trap = nullptr;
bool error_trapped = false;
XErrorEvent first_error{};

int record_error(Display* display, XErrorEvent* event) {
    if (display != trapped_display) return handler_before_trap ? handler_before_trap(display, event) : 0;
    if (!error_trapped) {
        error_trapped = true;
        first_error = *event;
    }
    return 0;
}

bool has_randr_monitors(Display* display) {
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XRRQueryExtension(display, &event_base, &error_base)) return false;
    if (!XRRQueryVersion(display, &major, &minor)) return false;
    return major > 1 || (major == 1 && minor >= 5);
}

Result<std::vector<Monitor>> root_as_one_monitor(Display* display) {
    const auto size = TRY(root_size(display));
    return std::vector<Monitor>{Monitor{"screen", 0, 0, size.width, size.height, true}};
}

}  // namespace

Result<RootSize> root_size(Display* display) {
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned border = 0;
    unsigned depth = 0;
    RootSize size;
    if (!XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &size.width, &size.height, &border, &depth))
        return fail("can't read the size of the root window");
    return size;
}

Result<Display*> connection() {
    static std::unique_ptr<Display, DisplayCloser> display;
    if (display) return display.get();
    display.reset(XOpenDisplay(nullptr));
    if (!display) return fail(std::string("can't open the X display \"") + XDisplayName(nullptr) + "\"");
    return display.get();
}

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
    // Errors of requests sent before the trap are not ours to catch.
    XSync(display_, False);
    trapped_display = display_;
    error_trapped = false;
    previous_ = XSetErrorHandler(record_error);
    handler_before_trap = previous_;
}

ErrorTrap::~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
    trapped_display = nullptr;
    handler_before_trap = nullptr;
}

Result<void> ErrorTrap::check() {
    XSync(display_, False);
    if (!error_trapped) return {};
    char text[256] = {};
    XGetErrorText(display_, first_error.error_code, text, sizeof text);
    return fail(std::string(text) + " (request " + std::to_string(first_error.request_code) + "." +
                std::to_string(first_error.minor_code) + ")");
}

namespace {

Result<std::vector<Monitor>> query_monitors(Display* display) {
    if (!has_randr_monitors(display)) return root_as_one_monitor(display);

    ErrorTrap trap(display);
    int count = 0;
    std::unique_ptr<XRRMonitorInfo, MonitorsFreer> list(
        XRRGetMonitors(display, DefaultRootWindow(display), True, &count));
    if (auto ok = trap.check(); !ok) return fail("can't list the monitors: " + ok.error().description);
    if (!list || count <= 0) return std::vector<Monitor>{};

    std::vector<Atom> atoms(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) atoms[static_cast<size_t>(i)] = list.get()[i].name;
    std::vector<char*> names(atoms.size(), nullptr);
    const Status named = XGetAtomNames(display, atoms.data(), count, names.data());
    std::vector<std::unique_ptr<char, XFreer>> owned_names;
    for (char* name : names) owned_names.emplace_back(name);
    if (auto ok = trap.check(); !ok || !named) return fail("can't read the monitor names");

    std::vector<Monitor> result;
    result.reserve(atoms.size());
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& info = list.get()[i];
        result.push_back(Monitor{names[static_cast<size_t>(i)], info.x, info.y, static_cast<uint32_t>(info.width),
                                 static_cast<uint32_t>(info.height), info.primary != 0});
    }
    return result;
}

}  // namespace

// The lens asks for the cursor and places its window every frame: the list is
// read once and again only after RandR reports a change of the layout.
Result<std::vector<Monitor>> monitors(Display* display) {
    static struct {
        Display* display = nullptr;
        int event_base = -1;  // -1: changes are not reported, so nothing is kept
        bool valid = false;
        std::vector<Monitor> list;
    } cache;
    if (cache.display != display) {
        cache = {};
        cache.display = display;
        int error_base = 0;
        if (XRRQueryExtension(display, &cache.event_base, &error_base)) {
            XRRSelectInput(display, DefaultRootWindow(display),
                           RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
        } else {
            cache.event_base = -1;
        }
    }
    // Reading the events already received costs no round trip; this
    // connection selects nothing but the layout changes.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == cache.event_base + RRScreenChangeNotify || event.type == cache.event_base + RRNotify)
            cache.valid = false;
    }
    if (cache.valid) return cache.list;
    auto fresh = query_monitors(display);
    if (fresh && cache.event_base >= 0) {
        cache.list = *fresh;
        cache.valid = true;
    }
    return fresh;
}

ScreenPoint virtual_screen_origin(const std::vector<Monitor>& monitors) {
    if (monitors.empty()) return {};
    for (const Monitor& monitor : monitors)
        if (monitor.primary) return {monitor.x, monitor.y};
    return {monitors.front().x, monitors.front().y};
}

}  // namespace tessivar::x11
