// The floors' peer on X11: the floors' web view (floor_view.hpp) in a window
// of the lens's kind. The lens benchmark times it beside the program, in turns.
// Ctrl+Alt+B (grabbed on the root window) shows it, and hides it again once
// it has drawn itself empty.
// Links the GTK layer both shells share.
// Prints WINDOW <X id> once the window exists and LOADED once its page has
// loaded; then reads one command a line on stdin and answers OK:
//   picture PATH            the PNG the next show paints, its path percent-encoded
//                           as the page encodes it (a fresh URL each show)
//   place X Y W H SCALE     where the next show puts the window, and the
//                           picture's magnification about the window's middle
//   follow on|off           whether the next show runs the frame loop: each
//                           display frame asks the cursor, shifts the
//                           picture and moves the window, both awaited, as
//                           the lens does
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "floor_view.hpp"
#include "page_view.hpp"

namespace {

using namespace tessivar;

struct Floor {
    GtkWindow* window = nullptr;
    std::unique_ptr<bench::FloorView> view;
    bench::FloorShow next;
};

void toggle(Floor& floor) {
    if (gtk_widget_get_visible(GTK_WIDGET(floor.window))) {
        bench::hide_floor(floor.view->view);
        return;
    }
    GdkRectangle monitor{};
    gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &monitor);
    floor.next.monitor_width = monitor.width, floor.next.monitor_height = monitor.height;
    ++floor.next.number;
    bench::show_floor(floor.view->view, floor.next);
    gtk_window_move(floor.window, floor.next.x, floor.next.y);
    gtk_window_resize(floor.window, floor.next.width, floor.next.height);
    gtk_widget_show_all(GTK_WIDGET(floor.window));
}

std::string answer(const std::string& line, void* data) {
    auto& floor = *static_cast<Floor*>(data);
    if (line == "cursor") {
        int px = 0, py = 0;
        GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
        gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &px, &py);
        return std::to_string(px) + ";" + std::to_string(py);
    }
    if (line == "unmap") {
        gtk_widget_hide(GTK_WIDGET(floor.window));
    } else {
        int mx = 0, my = 0;
        if (std::sscanf(line.c_str(), "move %d %d", &mx, &my) == 2) gtk_window_move(floor.window, mx, my);
    }
    return "ok";
}

GdkFilterReturn on_x_event(GdkXEvent* native, GdkEvent*, gpointer data) {
    const auto* event = static_cast<XEvent*>(native);
    if (event->type != KeyPress) return GDK_FILTER_CONTINUE;
    toggle(*static_cast<Floor*>(data));
    return GDK_FILTER_REMOVE;
}

void run_command(Floor& floor, const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    bench::FloorShow& next = floor.next;
    if (command == "picture") {
        words >> next.picture;
    } else if (command == "place") {
        words >> next.x >> next.y >> next.width >> next.height >> next.scale;
    } else if (command == "follow") {
        std::string on;
        words >> on;
        next.follow = on == "on";
    }
}

}  // namespace

int main(int argc, char** argv) {
    gtk::set_web_engine_environment();
    gtk_init(&argc, &argv);
    Floor floor;
    floor.view = bench::floor_view(answer, &floor);

    // The lens window's kind: no frame, above the rest, no taskbar entry or focus.
    floor.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(floor.window, "Floor");
    gtk_window_set_decorated(floor.window, FALSE);
    gtk_window_set_keep_above(floor.window, TRUE);
    gtk_window_set_skip_taskbar_hint(floor.window, TRUE);
    gtk_window_set_focus_on_map(floor.window, FALSE);
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(floor.window));
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(floor.window), visual);
    gtk_widget_set_app_paintable(GTK_WIDGET(floor.window), TRUE);
    gtk_window_set_default_size(floor.window, floor.next.width, floor.next.height);
    gtk_container_add(GTK_CONTAINER(floor.window), GTK_WIDGET(floor.view->view));
    gtk_widget_realize(GTK_WIDGET(floor.window));

    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const Window root = DefaultRootWindow(display);
    XGrabKey(display, XKeysymToKeycode(display, XK_b), ControlMask | Mod1Mask, root, False, GrabModeAsync,
             GrabModeAsync);
    gdk_window_add_filter(nullptr, on_x_event, &floor);
    std::printf("WINDOW %lu\n", GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(floor.window))));
    std::fflush(stdout);

    bench::serve_commands([&floor](const std::string& line) { run_command(floor, line); });
    gtk_main();
}
