// Tessivar: a screen magnifier living in the tray. Arguments are ignored.
#include <string>

#include "fatal.hpp"
#include "host_config.hpp"
#include "screenshot.hpp"
#include "shell_runner.hpp"
#include "tray.hpp"

int main() {
    using namespace tessivar;

    // The page's first request finds this picture; a failure here is fatal
    // before any part of the shell exists.
    update_screenshot();

    const HostConfig config;
    const auto shell = platform::run_shell(config);
    // A shell that failed half-built leaves no tray icon behind.
    platform::remove_tray_icons();
    fatal(std::string(shell_failed_message) + ": " + shell.error().description);
}
