#pragma once
// The floors' web view, shared by the X11 and the sway floor: a bare
// WebKitGTK view with the program's settings, environment, cache model and
// local-file scheme, served by the program's own code, showing the lens's
// own style rules and doing its frame loop with nothing of the page around
// it: each display frame asks the cursor, shifts the picture and moves the
// window, both awaited.
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "glib_handle.hpp"

namespace bench {

// Answers one line of the page: "cursor" (answered "X;Y"), "move X Y" (the
// window's new corner) or "unmap" (the view has drawn itself empty).
using FloorAnswer = std::string (*)(const std::string& line, void* data);

struct FloorView {
    tessivar::glib::GObjectPtr<WebKitWebsiteDataManager> data_manager;
    tessivar::glib::GObjectPtr<WebKitWebContext> context;
    tessivar::glib::GObjectPtr<WebKitUserContentManager> content;
    WebKitWebView* view = nullptr;  // floating until its window takes it
    FloorAnswer answer = nullptr;
    void* answer_data = nullptr;
};

// A new view loading the floor's page; prints LOADED once it has loaded.
// Call after gtk_init.
std::unique_ptr<FloorView> floor_view(FloorAnswer answer, void* data);

// Shows `picture` (its path percent-encoded as the page encodes it) at a
// fresh URL, the window's area at (x, y) of a monitor of that size,
// magnified `scale` times about the window's middle; `follow` runs the
// frame loop.
struct FloorShow {
    std::string picture;
    unsigned number = 0;  // which show, for a fresh URL
    int x = 0, y = 0, width = 256, height = 128;
    double scale = 1;
    int monitor_width = 0, monitor_height = 0;
    bool follow = false;
};
void show_floor(WebKitWebView* view, const FloorShow& show);

// Empties the view and asks "unmap" once that is drawn: a web view shows the
// last frame it drew again when its window maps.
void hide_floor(WebKitWebView* view);

// Runs `run` on each line of stdin (its line end taken off), then answers
// OK; GTK's main loop ends with the input.
void serve_commands(std::function<void(const std::string& line)> run);

}  // namespace bench
