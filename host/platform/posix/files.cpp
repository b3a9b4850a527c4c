// The temporary directory and path text on POSIX systems.
#include <cstdlib>
#include <string_view>

#include "files.hpp"
#include "utf8.hpp"

namespace tessivar::platform {

Result<NativeString> temp_directory() {
    // $XDG_RUNTIME_DIR is the user's own (mode 0700), like %TEMP% on Windows,
    // and so a safer default than the shared /tmp; $TMPDIR still comes first.
    for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return NativeString(value);
    }
    return NativeString("/tmp");
}

Result<std::string> to_utf8(const NativeString& path) {
    if (!is_valid_utf8(path)) return fail("the path is not valid UTF-8");
    return path;
}

}  // namespace tessivar::platform
