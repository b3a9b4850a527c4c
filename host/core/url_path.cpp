#include "url_path.hpp"

#include "utf8.hpp"

namespace tessivar {
namespace {

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
    return true;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string_view> url_path_of(std::string_view url, std::string_view origin) {
    if (url.size() < origin.size() || !equal_ignoring_ascii_case(url.substr(0, origin.size()), origin))
        return std::nullopt;
    std::string_view rest = url.substr(origin.size());
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#') return std::nullopt;
    return rest.substr(0, rest.find_first_of("?#"));
}

std::string_view origin_of(std::string_view url) {
    // A scheme is a letter, then letters, digits, "+", "-" or "."; a "://"
    // further on (inside a data: URL, say) starts no authority.
    const std::size_t scheme_end =
        url.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");
    const char first = lower_ascii(url.empty() ? '\0' : url.front());
    if (first < 'a' || first > 'z' || scheme_end == std::string_view::npos || url.substr(scheme_end, 3) != "://")
        return {};
    return url.substr(0, url.find_first_of("/?#", scheme_end + 3));
}

std::optional<std::string> percent_decode_utf8(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (text.size() - i < 3) return std::nullopt;
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            c = char(high * 16 + low);
            i += 2;
        }
        if (c == '\0') return std::nullopt;
        decoded.push_back(c);
    }
    if (!is_valid_utf8(decoded)) return std::nullopt;
    return decoded;
}

bool has_parent_segment(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace tessivar
