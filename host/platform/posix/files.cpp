// Temporary directory and file writes through POSIX calls.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "files.hpp"
#include "utf8.hpp"

namespace tessivar::platform {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Closes now, so that a failed close (a deferred write error) is seen.
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

std::string errno_text(int error) { return std::strerror(error); }

}  // namespace

Result<NativeString> temp_directory() {
    // As GLib's g_get_tmp_dir: $TMPDIR when set and not empty, else /tmp.
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir != nullptr && *tmpdir != '\0') return NativeString(tmpdir);
    return NativeString("/tmp");
}

Result<void> write_file(const NativeString& path, std::span<const std::byte> bytes) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0) return fail("can't open " + path + ": " + errno_text(errno));
    while (!bytes.empty()) {
        const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail("can't write " + path + ": " + errno_text(errno));
        }
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    if (file.close() != 0) return fail("can't write " + path + ": " + errno_text(errno));
    return {};
}

Result<std::string> to_utf8(const NativeString& path) {
    if (!is_valid_utf8(path)) return fail("the path is not valid UTF-8");
    return path;
}

}  // namespace tessivar::platform
