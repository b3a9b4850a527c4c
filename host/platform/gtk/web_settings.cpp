#include "web_settings.hpp"

namespace tessivar::gtk {

// Everything the page does not use stays off; it saves memory and start-up time.
void trim_web_settings(WebKitSettings* settings) {
    g_object_set(settings, "enable-developer-extras", FALSE, "enable-page-cache", FALSE, "enable-webaudio", FALSE,
                 "enable-webgl", FALSE, "enable-media", FALSE, "enable-media-stream", FALSE, "enable-mediasource",
                 FALSE, "enable-encrypted-media", FALSE, "enable-smooth-scrolling", FALSE,
                 "enable-back-forward-navigation-gestures", FALSE, "enable-html5-local-storage", FALSE,
                 "javascript-can-open-windows-automatically", FALSE, nullptr);
    // One picture and a ring need no GL compositing; without a GPU it would
    // run on software GL, which costs more time, CPU and memory than painting.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace tessivar::gtk
