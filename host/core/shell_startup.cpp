#include "shell_startup.hpp"

#include <string>

#include "fatal.hpp"
#include "host_config.hpp"

namespace tessivar {

void shell_failed(const Error& error) { fatal(std::string(shell_failed_message) + ": " + error.description); }

}  // namespace tessivar
