#pragma once
// The program's command line: "--help", "--version" and "--toggle", and
// nothing else.
#include <span>
#include <string>
#include <string_view>

namespace tessivar {

// Status of a command line the program does not take.
inline constexpr int usage_exit_status = 2;

// toggle: ask the copy that runs to act as if its toggle hotkey was pressed.
enum class CommandLineRequest { run, help, version, toggle, usage_error };

struct CommandLine {
    CommandLineRequest request = CommandLineRequest::run;
    std::string refused;  // the first argument not taken, for usage_error
};

// `arguments` without the program name. A refused argument wins over the
// options, "--help" over "--version", and both over "--toggle".
CommandLine parse_command_line(std::span<const std::string_view> arguments);

// Each text ends with a line break.
std::string help_text();
std::string version_text();
std::string usage_error_text(std::string_view refused);

}  // namespace tessivar
