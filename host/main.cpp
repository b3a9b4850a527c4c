// Tessivar on Linux: one screenshot, then the shell (event loop, tray, lens
// window, web view) until "Quit" ends the process.
#include "lens_shell.hpp"
#include "start_gate.hpp"

int main(int argc, char** argv) {
    using namespace tessivar;
    // Options, and a copy already running, end the process before anything else.
    const auto start = decide_start(argc, argv);
    if (start.exit_status) return *start.exit_status;
    gtk::run_lens_shell();
}
