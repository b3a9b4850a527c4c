#include "text.hpp"

#include <windows.h>

#include "errors.hpp"

namespace tessivar::win32 {
namespace {

Result<std::string> narrow(std::wstring_view text, DWORD flags) {
    if (text.empty()) return std::string();
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::unexpected(last_error("WideCharToMultiByte"));
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, flags, text.data(), length, out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

Result<std::string> utf8_from_wide(std::wstring_view text) { return narrow(text, WC_ERR_INVALID_CHARS); }

std::string utf8_lossy(std::wstring_view text) { return narrow(text, 0).value_or(std::string()); }

std::wstring wide_from_utf8(std::string_view text) {
    if (text.empty()) return std::wstring();
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (size <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), size);
    return out;
}

}  // namespace tessivar::win32
