#include "media_sniff.hpp"

#include <algorithm>
#include <cctype>

namespace tessivar {
namespace {

// How far into a text file the root "<svg" element is looked for, past an
// XML declaration, comments or a doctype.
constexpr std::size_t svg_search_window = 4096;

bool looks_like_svg(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    const auto first =
        std::find_if(bytes.begin(), bytes.end(), [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
    bytes.remove_prefix(std::size_t(first - bytes.begin()));
    if (!bytes.starts_with("<svg") && !bytes.starts_with("<?xml") && !bytes.starts_with("<!")) return false;
    return bytes.substr(0, svg_search_window).find("<svg") != std::string_view::npos;
}

}  // namespace

std::string_view media_type_of_contents(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (bytes.starts_with("\x89PNG\r\n\x1A\n"sv)) return "image/png";
    if (bytes.starts_with("\xFF\xD8\xFF"sv)) return "image/jpeg";
    if (bytes.starts_with("GIF87a"sv) || bytes.starts_with("GIF89a"sv)) return "image/gif";
    if (bytes.size() >= 12 && bytes.starts_with("RIFF"sv) && bytes.substr(8, 4) == "WEBP"sv) return "image/webp";
    if (bytes.starts_with("BM"sv) && bytes.size() >= 14) return "image/bmp";
    if (looks_like_svg(bytes)) return "image/svg+xml";
    return "application/octet-stream";
}

}  // namespace tessivar
