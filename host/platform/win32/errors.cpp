#include "errors.hpp"

#include <windows.h>

#include <cstdio>
#include <string>

#include "text.hpp"

namespace tessivar::win32 {
namespace {

std::string message_text(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", length);
    LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    return utf8_lossy(text);
}

std::string hex(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(value));
    return buffer;
}

}  // namespace

Error system_error(std::string_view call, uint32_t code) {
    std::string text = message_text(code);
    std::string description(call);
    description += " failed: ";
    if (!text.empty()) description += text + " ";
    description += "(error " + std::to_string(code) + ")";
    return Error{std::move(description)};
}

Error last_error(std::string_view call) { return system_error(call, GetLastError()); }

Error hresult_error(std::string_view call, int32_t hresult) {
    std::string text = message_text(static_cast<DWORD>(hresult));
    std::string description(call);
    description += " failed: ";
    if (!text.empty()) description += text + " ";
    description += "(HRESULT " + hex(static_cast<uint32_t>(hresult)) + ")";
    return Error{std::move(description)};
}

}  // namespace tessivar::win32
