// The temporary directory and path text for the core (files.hpp).
#include "files.hpp"

#include <windows.h>

#include "errors.hpp"
#include "text.hpp"

namespace tessivar::platform {

Result<NativeString> temp_directory() {
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) return std::unexpected(win32::last_error("GetTempPathW"));
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(length + 1);  // the needed size, terminator included
    }
}

Result<std::string> to_utf8(const NativeString& path) { return win32::utf8_from_wide(path); }

}  // namespace tessivar::platform
