// Bounded reads of regular files for the local-file origin: one handle,
// checked after opening, so a pipe, device or directory is never read.
#include <windows.h>

#include <algorithm>

#include "files.hpp"
#include "handles.hpp"
#include "text.hpp"
#include "whole_file.hpp"

namespace tessivar::platform {
namespace {

// Reads up to `size` bytes at `out`; fewer only at the end of the file.
Result<size_t> read_up_to(HANDLE file, char* out, size_t size, const std::string& path) {
    size_t filled = 0;
    while (filled < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - filled, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(file, out + filled, chunk, &got, nullptr)) return fail("can't read " + path);
        if (got == 0) break;
        filled += got;
    }
    return filled;
}

}  // namespace

Result<std::string> read_regular_file(const std::string& utf8_path, uint64_t size_limit) {
    // Sharing delete too, so that the screenshot can still be replaced by a
    // rename while a read is under way.
    win32::FileHandle file(CreateFileW(win32::wide_from_utf8(utf8_path).c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return fail("can't open " + utf8_path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return fail(utf8_path + " is not a regular file");
    return read_whole_file([&](char* out, size_t size) { return read_up_to(file.get(), out, size, utf8_path); },
                           (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow, size_limit, utf8_path);
}

}  // namespace tessivar::platform
