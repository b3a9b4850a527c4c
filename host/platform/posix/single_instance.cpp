// One copy per user: an exclusive flock on a file in the user's runtime
// directory. The kernel drops the lock when the process ends, however it ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "file_descriptor.hpp"
#include "product.hpp"
#include "single_instance.hpp"

namespace tessivar {

struct InstanceClaim::Native {
    explicit Native(int fd) : lock(fd) {}
    platform::FileDescriptor lock;
};

InstanceClaim::InstanceClaim(std::unique_ptr<Native> native) : native_(std::move(native)) {}
InstanceClaim::InstanceClaim(InstanceClaim&&) noexcept = default;
InstanceClaim& InstanceClaim::operator=(InstanceClaim&&) noexcept = default;
InstanceClaim::~InstanceClaim() = default;

namespace platform {

Result<std::optional<InstanceClaim>> claim_single_instance() {
    // Only the per-user runtime directory: a lock in a directory others can
    // write would let them take it first.
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime_dir || runtime_dir[0] != '/') return fail("XDG_RUNTIME_DIR is not set to an absolute path");
    const std::string path = std::string(runtime_dir) + "/" + std::string(application_id) + ".lock";

    // Close-on-exec: the web view's helper processes must not keep the lock
    // alive after the program has gone.
    auto native = std::make_unique<InstanceClaim::Native>(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    if (native->lock.get() < 0) return fail("cannot open " + path + ": " + std::strerror(errno));
    struct stat status {};
    if (::fstat(native->lock.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return fail(path + " is not a regular file");
    }
    if (::flock(native->lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return std::optional<InstanceClaim>();
        return fail("cannot lock " + path + ": " + std::strerror(errno));
    }
    return std::optional<InstanceClaim>(InstanceClaim(std::move(native)));
}

}  // namespace platform
}  // namespace tessivar
