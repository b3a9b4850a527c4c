// Temporary directory and file writes through POSIX calls.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "files.hpp"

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

// Length of the UTF-8 sequence starting at `text[0]`, or 0 when it is not a
// valid one (overlong forms, surrogates and values past U+10FFFF included).
size_t utf8_sequence_length(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const auto continuation = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    const uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        if (lead == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
        if (lead == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (lead == 0xF0 && byte(1) < 0x90) return 0;   // overlong
        if (lead == 0xF4 && byte(1) >= 0x90) return 0;  // past U+10FFFF
        return 4;
    }
    return 0;
}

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
    std::string_view rest = path;
    while (!rest.empty()) {
        const size_t length = utf8_sequence_length(rest);
        if (length == 0) return fail("the path is not valid UTF-8");
        rest.remove_prefix(length);
    }
    return path;
}

}  // namespace tessivar::platform
