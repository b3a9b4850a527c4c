#include "screenshot.hpp"

#include <cmath>

#include "display.hpp"
#include "fatal.hpp"
#include "host_config.hpp"
#include "png_encoder.hpp"
#include "target_row_filter.hpp"

namespace tessivar {
namespace {

std::string last_path;

PngEncoder& encoder() {
    static PngEncoder instance(0, target_row_filter);
    return instance;
}

}  // namespace

const std::string& last_screenshot_path() { return last_path; }

CaptureSize capture_size(const DisplayDescription& display) {
    auto device = [](uint32_t reported, float ratio) {
        return static_cast<int32_t>(std::lround(static_cast<double>(reported) * static_cast<double>(ratio)));
    };
    return {device(display.width, display.scale_factor), device(display.height, display.height_scale_factor)};
}

NativeString join_screenshot_path(const NativeString& directory, NativeChar separator) {
    NativeString path = directory;
    if (path.empty() || (path.back() != NativeChar('\\') && path.back() != NativeChar('/'))) path.push_back(separator);
    for (char c : screenshot_file_name) path.push_back(NativeChar(c));
    return path;
}

std::string update_screenshot() {
    const ScreenPoint cursor = platform::cursor_position();
    const uint32_t index = platform::monitor_index_at(cursor);

    auto displays = platform::list_displays();
    if (!displays) fatal("Couldn't find primary display.: " + displays.error().description);
    if (index >= displays->size())
        fatal("monitor index out of range: the display count is " + std::to_string(displays->size()) +
              " but the index is " + std::to_string(index));

    const DisplayDescription& display = (*displays)[index];
    const auto [width, height] = capture_size(display);
    if (width <= 0 || height <= 0)
        fatal("Couldn't capture display.: the capture size " + std::to_string(width) + "x" + std::to_string(height) +
              " is empty");

    auto frame = platform::grab_display_area(display, 0, 0, width, height);
    if (!frame) fatal("Couldn't capture display.: " + frame.error().description);
    auto png = encoder().encode(*frame);
    if (!png) fatal("Couldn't capture display.: " + png.error().description);

    auto directory = platform::temp_directory();
    if (!directory) fatal("Couldn't find the temporary directory: " + directory.error().description);
    const NativeString path = join_screenshot_path(*directory);
    if (auto written = platform::replace_file_privately(path, *png); !written)
        fatal("Couldn't write the screenshot file: " + written.error().description);

    auto text = platform::to_utf8(path);
    if (!text) fatal("Couldn't convert the screenshot path to text.");
    last_path = std::move(*text);
    return last_path;
}

}  // namespace tessivar
