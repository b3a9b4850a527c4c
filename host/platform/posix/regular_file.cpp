// Bounded reads of regular files for the local-file origin. One descriptor,
// opened without blocking and checked after opening, so a pipe or device
// swapped in after any earlier check can neither block nor be read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file_descriptor.hpp"
#include "files.hpp"
#include "whole_file.hpp"

namespace tessivar::platform {
namespace {

// Reads up to `size` bytes at `out`; fewer only at the end of the file.
Result<size_t> read_up_to(int fd, char* out, size_t size, const std::string& path) {
    size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(fd, out + filled, size - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail("can't read " + path + ": " + std::strerror(errno));
        }
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    return filled;
}

}  // namespace

Result<std::string> read_regular_file(const std::string& utf8_path, uint64_t size_limit) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    FileDescriptor file(::open(utf8_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.valid()) return fail("can't open " + utf8_path + ": " + std::strerror(errno));
    struct stat status{};
    if (::fstat(file.get(), &status) != 0) return fail("can't inspect " + utf8_path + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode)) return fail(utf8_path + " is not a regular file");
    return read_whole_file([&](char* out, size_t size) { return read_up_to(file.get(), out, size, utf8_path); },
                           static_cast<uint64_t>(status.st_size), size_limit, utf8_path);
}

}  // namespace tessivar::platform
