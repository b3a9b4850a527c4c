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
namespace {

class FileLock final : public InstanceClaim {
public:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd() const { return fd_.get(); }

private:
    platform::FileDescriptor fd_;
};

}  // namespace

namespace platform {

Result<std::unique_ptr<InstanceClaim>> claim_single_instance() {
    // Only the per-user runtime directory: a lock in a directory others can
    // write would let them take it first.
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime_dir || runtime_dir[0] != '/') return fail("XDG_RUNTIME_DIR is not set to an absolute path");
    const std::string path = std::string(runtime_dir) + "/" + std::string(application_id) + ".lock";

    // Close-on-exec: the web view's helper processes must not keep the lock
    // alive after the program has gone.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0) return fail("cannot open " + path + ": " + std::strerror(errno));
    auto lock = std::make_unique<FileLock>(fd);
    struct stat status{};
    if (::fstat(lock->fd(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return fail(path + " is not a regular file");
    }
    if (::flock(lock->fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return nullptr;
        return fail("cannot lock " + path + ": " + std::strerror(errno));
    }
    return lock;
}

}  // namespace platform
}  // namespace tessivar
