#pragma once
// Answers the web view's requests to the page's own origin (from the packed
// asset table) and to the local-file origin (from the file system).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host_config.hpp"

namespace tessivar {

struct HttpResponse {
    int status = 200;
    std::string media_type;
    std::string body;  // bytes
    std::vector<std::pair<std::string, std::string>> headers;
};

struct PackagedAsset {
    std::string_view path;  // "/index.html"
    std::string_view media_type;
    std::span<const unsigned char> brotli;
};

// Generated at build time from the page build (tools/pack_assets.py).
extern const std::span<const PackagedAsset> packaged_assets;
// The policy's script-src hash sources: "'sha256-…' 'sha256-…'".
extern const std::string_view packaged_script_hashes;

// Far above any screenshot (an 8K monitor's is under 150 MiB even
// uncompressed); a larger file is answered 404 rather than held in memory.
inline constexpr uint64_t local_file_size_limit = uint64_t{512} << 20;

// Every transport serves both origins through these two, so a platform adds
// only the plumbing from its web view's request to a URL and back. `origins`
// is this build's own except in tests.
HttpResponse serve_packaged_asset(std::string_view url, const WebOrigins& origins = target_origins);
HttpResponse serve_local_file(std::string_view url, const WebOrigins& origins = target_origins);

}  // namespace tessivar
