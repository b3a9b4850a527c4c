#pragma once
// Keeps the lens's web view on the packaged page. It sits under the pointer,
// so a dragged link or file, a navigation the page did not mean or a new
// window would otherwise replace the page for good.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

namespace tessivar::gtk {

// Refuses navigation to any other origin than `page_origin`, new windows and
// drops; records the origin of each document as its load commits.
void confine_page_view(WebKitWebView* view, std::string_view page_origin);

// The origin of the document the view shows now, "" before the first commit.
// A navigation that has only started does not change it.
std::string shown_origin(WebKitWebView* view);

// When the web process ends without being asked to, runs `page_lost` with
// what happened ("web process crashed") and then loads the page again.
void reload_after_crash(WebKitWebView* view, std::function<void(std::string_view what_happened)> page_lost);

}  // namespace tessivar::gtk
