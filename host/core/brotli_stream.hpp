#pragma once
// Decompression of the packed page files (libbrotlidec).
#include <optional>
#include <span>
#include <string>

namespace tessivar {

// The bytes of one complete Brotli stream, or nothing when the stream is
// corrupt, truncated or followed by extra bytes.
std::optional<std::string> brotli_decompress(std::span<const unsigned char> stream);

}  // namespace tessivar
