#pragma once
// Answers the web view's requests to the page's own origin (from the packed
// asset table) and to the local-file origin (from the file system).
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

HttpResponse serve_packaged_asset(std::string_view url);
HttpResponse serve_local_file(std::string_view url);

}  // namespace tessivar
