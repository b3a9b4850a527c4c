// Cursor, monitors and GDI capture for the core (display.hpp).
#include "display.hpp"

#include <windows.h>

#include <cstring>
#include <vector>

#include "dpi.hpp"
#include "errors.hpp"
#include "handles.hpp"
#include "text.hpp"

namespace tessivar::platform {
namespace {

// The lookup's process-wide state: the enumeration callback reads and writes
// these directly, with 0 as its application-defined value.
HMONITOR target_monitor = nullptr;
uint32_t monitor_count = 0;

BOOL CALLBACK count_until_target(HMONITOR monitor, HDC, LPRECT, LPARAM) {
    if (monitor == target_monitor) return FALSE;
    ++monitor_count;
    return TRUE;
}

struct MonitorRecord {
    HMONITOR handle;
    MONITORINFOEXW info;
};

BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM records) {
    MonitorRecord record{monitor, {}};
    record.info.cbSize = sizeof record.info;
    if (!GetMonitorInfoW(monitor, &record.info)) return FALSE;  // reported below
    reinterpret_cast<std::vector<MonitorRecord>*>(records)->push_back(record);
    return TRUE;
}

// Every monitor in enumeration order; the same order the lookup counts in.
Result<std::vector<MonitorRecord>> enumerate_monitors() {
    std::vector<MonitorRecord> records;
    SetLastError(ERROR_SUCCESS);
    if (!EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&records)))
        return std::unexpected(win32::last_error("EnumDisplayMonitors"));
    return records;
}

// Pixels of the last capture, kept until the next one (FrameView's contract).
std::vector<std::byte> frame_pixels;

}  // namespace

ScreenPoint cursor_position() {
    POINT point{0, 0};
    if (!GetCursorPos(&point)) return {0, 0};
    return {point.x, point.y};
}

uint32_t monitor_index_at(ScreenPoint point) {
    target_monitor = MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONEAREST);
    monitor_count = 0;
    EnumDisplayMonitors(nullptr, nullptr, count_until_target, 0);
    return monitor_count;
}

Result<std::vector<DisplayDescription>> list_displays() {
    const auto monitors = TRY(enumerate_monitors());
    std::vector<DisplayDescription> displays;
    for (const MonitorRecord& record : monitors) {
        const RECT& r = record.info.rcMonitor;
        DisplayDescription display;
        display.device_name = TRY(win32::utf8_from_wide(record.info.szDevice));
        display.width = static_cast<uint32_t>(r.right - r.left);
        display.height = static_cast<uint32_t>(r.bottom - r.top);
        // The device mode holds the display's real size; the rectangle is
        // scaled down while the process is not DPI aware, each side rounded
        // on its own.
        DEVMODEW mode{};
        mode.dmSize = sizeof mode;
        if (display.width > 0 && display.height > 0 &&
            EnumDisplaySettingsW(record.info.szDevice, ENUM_CURRENT_SETTINGS, &mode) && mode.dmPelsWidth > 0 &&
            mode.dmPelsHeight > 0) {
            display.scale_factor = static_cast<float>(mode.dmPelsWidth) / static_cast<float>(display.width);
            display.height_scale_factor = static_cast<float>(mode.dmPelsHeight) / static_cast<float>(display.height);
        }
        displays.push_back(std::move(display));
    }
    return displays;
}

Result<FrameView> grab_display_area(const DisplayDescription& display, int32_t x, int32_t y, int32_t width,
                                    int32_t height) {
    if (width <= 0 || height <= 0) return fail("empty capture rectangle");
    const win32::PerMonitorThreadScope device_pixels;

    const auto monitors = TRY(enumerate_monitors());
    const MonitorRecord* found = nullptr;
    for (const MonitorRecord& record : monitors)
        if (win32::utf8_lossy(record.info.szDevice) == display.device_name) found = &record;
    if (!found) return fail("display " + display.device_name + " is no longer attached");

    const win32::WindowDc screen(nullptr);
    if (!screen.get()) return std::unexpected(win32::last_error("GetDC"));
    const win32::MemoryDc memory(CreateCompatibleDC(screen.get()));
    if (!memory) return std::unexpected(win32::last_error("CreateCompatibleDC"));
    const win32::BitmapHandle bitmap(CreateCompatibleBitmap(screen.get(), width, height));
    if (!bitmap) return std::unexpected(win32::last_error("CreateCompatibleBitmap"));
    {
        const win32::Selection selected(memory.get(), bitmap.get());
        if (!selected.ok()) return std::unexpected(win32::last_error("SelectObject"));
        const RECT& origin = found->info.rcMonitor;
        // CAPTUREBLT: layered windows are part of what the display shows.
        if (!BitBlt(memory.get(), 0, 0, width, height, screen.get(), origin.left + x, origin.top + y,
                    SRCCOPY | CAPTUREBLT))
            return std::unexpected(win32::last_error("BitBlt"));
    }

    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // top-down rows
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    const size_t stride = static_cast<size_t>(width) * 4;
    frame_pixels.resize(stride * static_cast<size_t>(height));
    const int rows = GetDIBits(memory.get(), bitmap.get(), 0, static_cast<UINT>(height), frame_pixels.data(), &format,
                               DIB_RGB_COLORS);
    if (rows != height) return std::unexpected(win32::last_error("GetDIBits"));
    return FrameView{frame_pixels.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height), stride};
}

}  // namespace tessivar::platform
