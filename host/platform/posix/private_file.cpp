// The screenshot's write: a fresh owner-only file beside the target, renamed
// over it. Opening the target itself would follow a planted link, block on a
// planted FIFO, or write into another user's file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "file_descriptor.hpp"
#include "files.hpp"

namespace tessivar::platform {
namespace {

constexpr mode_t private_mode = 0600;

std::string errno_text(int error) { return std::strerror(error); }

// "<dir>/.<name>-XXXXXX": hidden, and in the same directory so the rename
// stays on one file system and is atomic.
std::string sibling_template(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name_start) + "." + path.substr(name_start) + "-XXXXXX";
}

Result<void> write_all(int fd, std::span<const std::byte> bytes, const std::string& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail("can't write " + path + ": " + errno_text(errno));
        }
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return {};
}

}  // namespace

Result<void> replace_file_privately(const NativeString& path, std::span<const std::byte> bytes) {
    std::string fresh = sibling_template(path);
    // mkostemp creates with O_EXCL and mode 0600: it never opens anything that
    // already exists.
    FileDescriptor file(::mkostemp(fresh.data(), O_CLOEXEC));
    if (!file.valid()) return fail("can't create a file beside " + path + ": " + errno_text(errno));
    const auto discard = [&](Result<void> failure) {
        ::unlink(fresh.c_str());
        return failure;
    };
    // Exactly owner read and write, whatever the umask.
    if (::fchmod(file.get(), private_mode) != 0)
        return discard(fail("can't make " + fresh + " private: " + errno_text(errno)));
    if (auto written = write_all(file.get(), bytes, fresh); !written) return discard(written);
    if (file.close() != 0) return discard(fail("can't write " + fresh + ": " + errno_text(errno)));
    if (::rename(fresh.c_str(), path.c_str()) != 0)
        return discard(fail("can't replace " + path + ": " + errno_text(errno)));
    return {};
}

}  // namespace tessivar::platform
