#include "fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace tessivar {

void fatal(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::_Exit(fatal_exit_status);
}

}  // namespace tessivar
