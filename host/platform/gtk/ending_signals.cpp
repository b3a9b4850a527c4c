#include "ending_signals.hpp"

#include <glib-unix.h>

#include <csignal>

#include "exit_path.hpp"

namespace tessivar::gtk {
namespace {

// Runs in the event loop, not in the signal handler, so the clean-up may use
// D-Bus and the file system freely.
gboolean on_ending_signal(gpointer) {
    exit_application(0);
    return G_SOURCE_REMOVE;
}

}  // namespace

void end_on_signals() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, on_ending_signal, nullptr);
}

}  // namespace tessivar::gtk
