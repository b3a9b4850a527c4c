#pragma once
// SIGTERM, SIGINT and SIGHUP end the program the way "Quit" does.

namespace tessivar::gtk {

// From the event loop on, each of the three signals ends the process through
// exit_application(0): the exit undos, status 0. Before the
// loop runs, they are held until it does.
void end_on_signals();

}  // namespace tessivar::gtk
