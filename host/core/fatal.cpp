#include "fatal.hpp"

#include <cstdio>
#include <cstdlib>

#include "exit_path.hpp"
#include "notices.hpp"

namespace tessivar {

void fatal(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    run_exit_undos();
    notice_fatal(message);
    std::_Exit(fatal_exit_status);
}

}  // namespace tessivar
