#include "command_line.hpp"

#include "product.hpp"

namespace tessivar {
namespace {

constexpr std::string_view help_option = "--help";
constexpr std::string_view version_option = "--version";
constexpr std::string_view toggle_option = "--toggle";
constexpr std::string_view usage_line = "Usage: tessivar [--help | --version | --toggle]\n";

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
    CommandLine line;
    bool help = false;
    bool version = false;
    bool toggle = false;
    for (const auto argument : arguments) {
        if (argument == help_option) {
            help = true;
        } else if (argument == version_option) {
            version = true;
        } else if (argument == toggle_option) {
            toggle = true;
        } else {
            return {CommandLineRequest::usage_error, std::string(argument)};
        }
    }
    if (help)
        line.request = CommandLineRequest::help;
    else if (version)
        line.request = CommandLineRequest::version;
    else if (toggle)
        line.request = CommandLineRequest::toggle;
    return line;
}

std::string help_text() {
    return std::string(usage_line) +
           "A screen magnifier in the tray: Ctrl+Alt+A shows a lens at the mouse cursor\n"
           "and hides it again; the mouse wheel zooms, a click freezes it.\n"
           "\n"
           "  --help     print this text and exit\n"
           "  --version  print the version and exit\n"
           "  --toggle   show or hide the lens of the copy that runs, as Ctrl+Alt+A does;\n"
           "             bind it to a key of your own in the desktop's settings\n";
}

std::string version_text() { return "tessivar " + std::string(product_version) + "\n"; }

std::string usage_error_text(std::string_view refused) {
    return "tessivar: unknown argument '" + std::string(refused) + "'\n" + std::string(usage_line);
}

}  // namespace tessivar
