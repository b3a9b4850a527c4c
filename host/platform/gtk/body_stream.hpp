#pragma once
// Response bodies for the web view's custom schemes.
#include <gio/gio.h>

namespace tessivar::gtk {

// A stream over `bytes` (referenced, not copied) that the web view reads
// whole in one main-loop dispatch. WebKit reads a body 8 KiB at a time and a
// memory stream completes each read only in the next iteration of the loop,
// so a 1 MB screenshot took 120 iterations, about 60 ms on an idle machine.
GInputStream* body_stream_new(GBytes* bytes);

}  // namespace tessivar::gtk
