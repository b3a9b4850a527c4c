// Drives the Win32 display and file services for the Wine tests, one
// operation per run, printing plain lines on stdout.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "asset_server.hpp"
#include "commands.hpp"
#include "display.hpp"
#include "dpi.hpp"
#include "files.hpp"
#include "screenshot.hpp"

using namespace tessivar;

namespace {

int usage() {
    std::fputs(
        "usage: display_probe cursor | monitor X Y | displays | monitors | dpi | capture [N] | utf8 | read PATH\n",
        stderr);
    return 2;
}

void print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string_view command = argv[1];
    if (command == "cursor") {
        print(cursor_location_text(platform::cursor_position()));
    } else if (command == "monitor" && argc == 4) {
        const ScreenPoint point{std::atoi(argv[2]), std::atoi(argv[3])};
        print(std::to_string(platform::monitor_index_at(point)));
    } else if (command == "displays") {
        auto displays = platform::list_displays();
        if (!displays) {
            print("error " + displays.error().description);
            return 1;
        }
        for (const DisplayDescription& d : *displays)
            print(d.device_name + " " + std::to_string(d.width) + " " + std::to_string(d.height) + " " +
                  std::to_string(d.scale_factor));
    } else if (command == "monitors") {
        // Rectangles in enumeration order, for the tests' own nearest-monitor reckoning.
        EnumDisplayMonitors(
            nullptr, nullptr,
            [](HMONITOR monitor, HDC, LPRECT, LPARAM) -> BOOL {
                MONITORINFO info{};
                info.cbSize = sizeof info;
                GetMonitorInfoW(monitor, &info);
                const RECT& r = info.rcMonitor;
                print(std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
                      " " + std::to_string(r.bottom - r.top));
                return TRUE;
            },
            0);
    } else if (command == "dpi") {
        const win32::DpiOutcome outcome = win32::make_process_per_monitor_aware();
        print(std::string(outcome.aware ? "aware " : "unaware ") + outcome.how);
    } else if (command == "capture") {
        // Each capture prints its returned path and the remembered one; later
        // captures wait for a line on stdin, so the screen can change between.
        const int count = argc > 2 ? std::atoi(argv[2]) : 1;
        for (int i = 0; i < count; ++i) {
            if (i > 0 && std::fgetc(stdin) == EOF) return 1;
            const std::string path = update_screenshot();
            print(path);
            print(last_screenshot_path());
        }
    } else if (command == "utf8") {
        // Native paths as UTF-16 code units: valid text, then lone surrogates.
        const NativeString cases[] = {L"C:\\Temp\\", L"C:\\Users\\J\u00f6rg\\\u65e5\\", L"x\U0001F600y",
                                      std::wstring(1, wchar_t(0xD800)), std::wstring(L"a") + wchar_t(0xDC00) + L"b"};
        for (const NativeString& text : cases) {
            auto utf8 = platform::to_utf8(text);
            std::string hex;
            for (unsigned char c : utf8.value_or("")) {
                char digits[4];
                std::snprintf(digits, sizeof digits, "%02x", c);
                hex += digits;
            }
            print(utf8 ? "ok " + hex : "fail");
        }
    } else if (command == "read" && argc == 3) {
        // The local-file origin's read, with the limit it is served with.
        auto bytes = platform::read_regular_file(argv[2], local_file_size_limit);
        print(bytes ? "read " + std::to_string(bytes->size()) : "refused " + bytes.error().description);
    } else {
        return usage();
    }
    return 0;
}
