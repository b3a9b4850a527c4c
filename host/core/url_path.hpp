#pragma once
// Reading a request URL: which origin it targets, its path, and the path's
// percent-decoded UTF-8 text.
#include <optional>
#include <string>
#include <string_view>

namespace tessivar {

// The part of `url` after `origin` up to any query or fragment, or nothing
// when `url` is not of that origin. Scheme and host compare without case, as
// URLs define them; a port or a longer host name is another origin.
std::optional<std::string_view> url_path_of(std::string_view url, std::string_view origin);

// "scheme://host[:port]" of `url`, or "" when it has no authority: the origin
// a web view reports for the document it shows.
std::string_view origin_of(std::string_view url);

// Percent-decodes `text` and checks the result is well-formed UTF-8 without
// NUL: overlong forms, surrogates and code points above U+10FFFF are refused.
std::optional<std::string> percent_decode_utf8(std::string_view text);

// True when some segment, between "/" or "\" separators, is exactly "..".
bool has_parent_segment(std::string_view path);

}  // namespace tessivar
