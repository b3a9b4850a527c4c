#pragma once
// The web view's settings, shared with the benchmarks' bare peer so that it
// measures the engine as the program runs it.
#include <webkit2/webkit2.h>

namespace tessivar::gtk {

// Turns off everything the page does not use, GL compositing included.
void trim_web_settings(WebKitSettings* settings);

}  // namespace tessivar::gtk
