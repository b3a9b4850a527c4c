// The screenshot's write: a fresh file beside the target, moved over it.
// Opening the target itself would follow a planted link or reparse point, or
// write into a file that someone else holds open or owns.
#include <windows.h>

#include <algorithm>
#include <string>

#include "errors.hpp"
#include "files.hpp"
#include "handles.hpp"
#include "text.hpp"

namespace tessivar::platform {
namespace {

// A name beside `path` that this process has not used yet; CREATE_NEW still
// refuses it if anything, even a dangling link, already stands there.
std::wstring sibling_name(const std::wstring& path, unsigned attempt) {
    const size_t separator = path.find_last_of(L"\\/");
    const size_t name_start = separator == std::wstring::npos ? 0 : separator + 1;
    static unsigned counter = 0;
    return path.substr(0, name_start) + L"." + path.substr(name_start) + L"-" + std::to_wstring(GetCurrentProcessId()) +
           L"-" + std::to_wstring(++counter) + L"-" + std::to_wstring(attempt);
}

Result<void> write_all(HANDLE file, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr))
            return std::unexpected(win32::last_error("WriteFile"));
        bytes = bytes.subspan(written);
    }
    return {};
}

// Creates a new file beside `path`, retrying with another name while one
// already stands there; `fresh` receives the name used.
HANDLE create_sibling(const std::wstring& path, std::wstring& fresh) {
    constexpr unsigned attempts = 8;
    for (unsigned attempt = 0; attempt < attempts; ++attempt) {
        fresh = sibling_name(path, attempt);
        const HANDLE file =
            CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

Result<void> replace_file_privately(const NativeString& path, std::span<const std::byte> bytes) {
    std::wstring fresh;
    win32::FileHandle file(create_sibling(path, fresh));
    if (!file.valid()) return std::unexpected(win32::last_error("CreateFileW"));
    const auto discard = [&](Error error) -> Result<void> {
        if (file.valid()) CloseHandle(file.release());
        DeleteFileW(fresh.c_str());
        return std::unexpected(std::move(error));
    };
    if (auto written = write_all(file.get(), bytes); !written) return discard(written.error());
    if (!CloseHandle(file.release())) return discard(win32::last_error("CloseHandle"));
    // Renames over a link or reparse point itself, never through it; a
    // directory at the path makes it fail.
    if (!MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        return discard(Error{win32::last_error("MoveFileExW").description + " (" + win32::utf8_lossy(path) + ")"});
    return {};
}

}  // namespace tessivar::platform
