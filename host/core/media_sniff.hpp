#pragma once
// The media type of a file judged by its first bytes, for files served by
// path whose name says nothing reliable.
#include <string_view>

namespace tessivar {

// "image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp",
// "image/svg+xml", or "application/octet-stream" for anything else.
std::string_view media_type_of_contents(std::string_view bytes);

}  // namespace tessivar
