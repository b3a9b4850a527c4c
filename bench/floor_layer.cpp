// The sway floors' peer: a bare gtk-layer-shell surface of the lens's size
// on the first output, moved by its margins to the pointer every frame, the
// way gtk-layer-shell moves a surface (the margins go with GTK's next
// paint). With `web PICTURE` it holds the floors' web view (floor_view.hpp)
// showing PICTURE (a path percent-encoded as the page encodes it) at zoom 1,
// its page asking the cursor and moving the surface each frame; with `bare`
// a plain fill, moved by a tick callback each frame. A fullscreen transparent
// layer surface beneath takes the pointer, as the program's catchers do, so
// that every event counts from the output's corner.
// Prints LOADED once ready; then one command a line on stdin, answered OK:
//   show    maps both surfaces, the lens centred on the pointer
//   hide    unmaps them (the web view once it has drawn itself empty)
#include <gtk-layer-shell.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "floor_view.hpp"
#include "page_view.hpp"
#include "transparent_toplevel.hpp"

namespace {

using namespace tessivar;

constexpr int lens_width = 256, lens_height = 128;
// The bare surface's fill: not the benchmark's plain wallpaper.
constexpr double fill[] = {0.8, 0.53, 0.27};

struct Floor {
    GtkWindow* catcher = nullptr;
    GtkWindow* lens = nullptr;
    std::unique_ptr<bench::FloorView> view;  // none when bare
    std::string picture;
    unsigned shows = 0;
    int pointer_x = -1, pointer_y = -1;  // layout coordinates, the last event's
    int left = 0, top = 0;
};

GtkWindow* layer_surface(const char* name, GtkLayerShellLayer layer) {
    GtkWindow* window = gtk::transparent_toplevel();
    gtk_layer_init_for_window(window);
    gtk_layer_set_namespace(window, name);
    gtk_layer_set_layer(window, layer);
    gtk_layer_set_exclusive_zone(window, -1);
    return window;
}

void place(Floor& floor, int left, int top) {
    if (left == floor.left && top == floor.top) return;
    floor.left = left, floor.top = top;
    gtk_layer_set_margin(floor.lens, GTK_LAYER_SHELL_EDGE_LEFT, left);
    gtk_layer_set_margin(floor.lens, GTK_LAYER_SHELL_EDGE_TOP, top);
}

void place_at_pointer(Floor& floor) {
    if (floor.pointer_x >= 0) place(floor, floor.pointer_x - lens_width / 2, floor.pointer_y - lens_height / 2);
}

gboolean on_catcher_event(GtkWidget*, GdkEvent* event, gpointer data) {
    auto& floor = *static_cast<Floor*>(data);
    double x = 0, y = 0;
    if ((event->type == GDK_MOTION_NOTIFY || event->type == GDK_ENTER_NOTIFY) &&
        gdk_event_get_root_coords(event, &x, &y))
        floor.pointer_x = int(x), floor.pointer_y = int(y);
    return FALSE;
}

gboolean on_tick(GtkWidget*, GdkFrameClock*, gpointer data) {
    place_at_pointer(*static_cast<Floor*>(data));
    return G_SOURCE_CONTINUE;
}

gboolean on_fill(GtkWidget*, cairo_t* cairo, gpointer) {
    cairo_set_source_rgb(cairo, fill[0], fill[1], fill[2]);
    cairo_paint(cairo);
    return TRUE;
}

std::string answer(const std::string& line, void* data) {
    auto& floor = *static_cast<Floor*>(data);
    if (line == "cursor") return std::to_string(floor.pointer_x) + ";" + std::to_string(floor.pointer_y);
    if (line == "unmap") {
        gtk_widget_hide(GTK_WIDGET(floor.lens));
        gtk_widget_hide(GTK_WIDGET(floor.catcher));
    } else {
        int left = 0, top = 0;
        if (std::sscanf(line.c_str(), "move %d %d", &left, &top) == 2) place(floor, left, top);
    }
    return "ok";
}

void show(Floor& floor) {
    GdkRectangle monitor{};
    gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &monitor);
    if (floor.pointer_x < 0) floor.pointer_x = monitor.width / 2, floor.pointer_y = monitor.height / 2;
    place_at_pointer(floor);
    if (floor.view) {
        bench::show_floor(floor.view->view, {.picture = floor.picture,
                                             .number = ++floor.shows,
                                             .x = floor.left,
                                             .y = floor.top,
                                             .width = lens_width,
                                             .height = lens_height,
                                             .monitor_width = monitor.width,
                                             .monitor_height = monitor.height,
                                             .follow = true});
    }
    gtk_widget_show_all(GTK_WIDGET(floor.catcher));
    gtk_widget_show_all(GTK_WIDGET(floor.lens));
    // The lens takes no pointer input: it all reaches the catcher.
    gtk::set_input_passes_through(floor.lens, true);
}

void run_command(Floor& floor, const std::string& command) {
    if (command == "show") {
        show(floor);
    } else if (command == "hide") {
        if (floor.view) {
            bench::hide_floor(floor.view->view);
        } else {
            gtk_widget_hide(GTK_WIDGET(floor.lens));
            gtk_widget_hide(GTK_WIDGET(floor.catcher));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "bare" && !(mode == "web" && argc > 2)) {
        std::fprintf(stderr, "usage: floor_layer bare | web PICTURE\n");
        return 2;
    }
    gtk::set_web_engine_environment();
    gtk_init(&argc, &argv);
    if (!gtk_layer_is_supported()) {
        std::fprintf(stderr, "the compositor offers no layer shell\n");
        return 1;
    }
    Floor floor;
    floor.catcher = layer_surface("tessivar-floor-catcher", GTK_LAYER_SHELL_LAYER_TOP);
    for (const auto edge :
         {GTK_LAYER_SHELL_EDGE_LEFT, GTK_LAYER_SHELL_EDGE_RIGHT, GTK_LAYER_SHELL_EDGE_TOP, GTK_LAYER_SHELL_EDGE_BOTTOM})
        gtk_layer_set_anchor(floor.catcher, edge, TRUE);
    gtk_widget_add_events(GTK_WIDGET(floor.catcher), GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK);
    g_signal_connect(floor.catcher, "event", G_CALLBACK(on_catcher_event), &floor);

    floor.lens = layer_surface("tessivar-floor", GTK_LAYER_SHELL_LAYER_OVERLAY);
    gtk_layer_set_anchor(floor.lens, GTK_LAYER_SHELL_EDGE_LEFT, TRUE);
    gtk_layer_set_anchor(floor.lens, GTK_LAYER_SHELL_EDGE_TOP, TRUE);
    gtk_widget_set_size_request(GTK_WIDGET(floor.lens), lens_width, lens_height);
    if (mode == "web") {
        floor.picture = argv[2];
        floor.view = bench::floor_view(answer, &floor);
        gtk_container_add(GTK_CONTAINER(floor.lens), GTK_WIDGET(floor.view->view));
    } else {
        g_signal_connect(floor.lens, "draw", G_CALLBACK(on_fill), nullptr);
        gtk_widget_add_tick_callback(GTK_WIDGET(floor.lens), on_tick, &floor, nullptr);
        std::printf("LOADED\n");
        std::fflush(stdout);
    }
    bench::serve_commands([&floor](const std::string& command) { run_command(floor, command); });
    gtk_main();
}
