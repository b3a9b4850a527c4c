#include "fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "notices.hpp"

namespace tessivar {
namespace {

void (*fatal_cleanup)() noexcept = nullptr;

}  // namespace

void on_fatal(void (*cleanup)() noexcept) { fatal_cleanup = cleanup; }

void fatal(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    // Taken out first, so a failure inside the clean-up cannot come back here.
    if (auto cleanup = std::exchange(fatal_cleanup, nullptr)) cleanup();
    notice_fatal(message);
    std::_Exit(fatal_exit_status);
}

}  // namespace tessivar
