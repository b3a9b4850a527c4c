#include "start_gate.hpp"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "toggle_request.hpp"

namespace tessivar {
namespace {

void write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

int send_toggle() {
    const auto sent = platform::send_toggle_request();
    if (!sent) {
        write(stderr, "tessivar: the toggle request could not be sent: " + sent.error().description + "\n");
        return toggle_not_delivered_status;
    }
    switch (*sent) {
        case ToggleDelivery::taken:
            return 0;
        case ToggleDelivery::no_running_copy:
            write(stderr, std::string(no_running_copy_message) + "\n");
            return toggle_not_delivered_status;
        case ToggleDelivery::not_ready:
            write(stderr, std::string(not_ready_message) + "\n");
            return toggle_not_delivered_status;
    }
    return toggle_not_delivered_status;
}

}  // namespace

StartDecision decide_start(int argc, const char* const* argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    const auto line = parse_command_line(arguments);
    switch (line.request) {
        case CommandLineRequest::help:
            write(stdout, help_text());
            return {0, {}};
        case CommandLineRequest::version:
            write(stdout, version_text());
            return {0, {}};
        case CommandLineRequest::usage_error:
            write(stderr, usage_error_text(line.refused));
            return {usage_exit_status, {}};
        case CommandLineRequest::toggle:
            return {send_toggle(), {}};
        case CommandLineRequest::run:
            break;
    }

    auto claim = platform::claim_single_instance();
    // Better two copies than none: a guard that cannot be set up (no
    // runtime directory, say) does not keep the magnifier from starting, and
    // adds nothing to the program's only messages, the fatal ones.
    if (!claim) return {};
    if (!*claim) {
        write(stderr, std::string(already_running_message) + "\n");
        return {0, {}};
    }
    return {std::nullopt, std::move(*claim)};
}

}  // namespace tessivar
