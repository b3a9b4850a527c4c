#include "log_file.hpp"

#include <windows.h>

#include <cstdio>
#include <string>

#include "app_folder.hpp"
#include "handles.hpp"
#include "host_config.hpp"
#include "notices.hpp"
#include "text.hpp"
#include "win32_config.hpp"

namespace tessivar::win32 {
namespace {

struct Log {
    std::wstring path;
    std::wstring old_path;
    HANDLE file = INVALID_HANDLE_VALUE;  // open for the life of the process
    uint64_t size = 0;
};

Log& the_log() {
    static Log log;
    return log;
}

// Opens the file itself, never what a link or reparse point at its place
// leads to, and only a file with no other name.
HANDLE open_appending(const std::wstring& path, uint64_t& size) {
    FileHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return INVALID_HANDLE_VALUE;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) return INVALID_HANDLE_VALUE;
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) || info.nNumberOfLinks > 1)
        return INVALID_HANDLE_VALUE;
    size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return file.release();
}

// The full log becomes the old one; a new one starts.
void start_new_generation(Log& log) {
    CloseHandle(log.file);
    log.file = INVALID_HANDLE_VALUE;
    MoveFileExW(log.path.c_str(), log.old_path.c_str(), MOVEFILE_REPLACE_EXISTING);
    log.file = open_appending(log.path, log.size);
}

std::string windows_build() {
    using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    // GetVersionExW reports what the manifest claims; this reports the system.
    const auto get_version = system_function<GetVersion>(L"ntdll.dll", "RtlGetVersion");
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!get_version || get_version(&info) != 0) return "unknown";
    return std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + "." +
           std::to_string(info.dwBuildNumber);
}

bool stderr_leads_somewhere() {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (!error || error == INVALID_HANDLE_VALUE) return false;
    return GetFileType(error) != FILE_TYPE_UNKNOWN;
}

void to_log_and_user(std::string_view line, bool fatal) noexcept {
    log_line(fatal ? "fatal: " + std::string(line) : std::string(line));
    if (fatal && !stderr_leads_somewhere()) {
        const std::wstring text = wide_from_utf8(line);
        MessageBoxW(nullptr, text.c_str(), L"Tessivar", MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
    }
}

}  // namespace

void open_log(std::string_view identifier) {
    const auto folder = app_folder(identifier);
    if (!folder) return;
    Log& log = the_log();
    log.path = *folder + L"\\" + wide_from_utf8(log_file_name);
    log.old_path = *folder + L"\\" + wide_from_utf8(old_log_file_name);
    log.file = open_appending(log.path, log.size);
    log_line("start: tessivar " + std::string(HostConfig{}.version) + " on Windows " + windows_build());
}

void log_line(std::string_view line) {
    Log& log = the_log();
    if (log.file == INVALID_HANDLE_VALUE) return;
    SYSTEMTIME now{};
    GetSystemTime(&now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u.%03uZ ", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    std::string text = stamp;
    text += line.substr(0, log_file_cap_bytes / 4);  // a runaway line cannot fill the log alone
    text += "\r\n";
    if (log.size + text.size() > log_file_cap_bytes) {
        start_new_generation(log);
        if (log.file == INVALID_HANDLE_VALUE) return;
    }
    DWORD written = 0;
    if (WriteFile(log.file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) log.size += written;
}

void report_to_log_and_user() { add_notice_sink(to_log_and_user); }

}  // namespace tessivar::win32
