#include "webview2_version.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "win32_config.hpp"

namespace tessivar::win32 {
namespace {

using Version = std::array<uint32_t, 4>;

std::optional<Version> parse(std::string_view text) {
    text = text.substr(0, text.find(' '));
    Version version{};
    for (size_t part = 0; part < version.size(); ++part) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version[part]);
        if (error != std::errc() || end == text.data()) return std::nullopt;
        text.remove_prefix(size_t(end - text.data()));
        if (part + 1 < version.size()) {
            if (text.empty() || text.front() != '.') return std::nullopt;
            text.remove_prefix(1);
        }
    }
    if (!text.empty()) return std::nullopt;
    return version;
}

}  // namespace

Result<void> check_runtime_version(std::string_view version) {
    const auto found = parse(version);
    const auto oldest = parse(webview2_oldest_runtime);
    if (!found || !oldest || *found >= *oldest) return {};
    return fail("the WebView2 Runtime " + std::string(version) + " is older than " +
                std::string(webview2_oldest_runtime) + ", the oldest this program works with; update it from " +
                std::string(webview2_download_page));
}

}  // namespace tessivar::win32
