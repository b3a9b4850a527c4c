// Temporary directory, file writes and path text for the core (files.hpp).
#include "files.hpp"

#include <windows.h>

#include "errors.hpp"
#include "handles.hpp"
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

Result<void> write_file(const NativeString& path, std::span<const std::byte> bytes) {
    win32::FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return std::unexpected(win32::last_error("CreateFileW"));
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr))
            return std::unexpected(win32::last_error("WriteFile"));
        bytes = bytes.subspan(written);
    }
    if (!CloseHandle(file.release())) return std::unexpected(win32::last_error("CloseHandle"));
    return {};
}

Result<std::string> to_utf8(const NativeString& path) { return win32::utf8_from_wide(path); }

}  // namespace tessivar::platform
