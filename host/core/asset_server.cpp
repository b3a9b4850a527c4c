#include "asset_server.hpp"

#include <algorithm>

#include "brotli_stream.hpp"
#include "files.hpp"
#include "host_config.hpp"
#include "media_sniff.hpp"
#include "url_path.hpp"

namespace tessivar {
namespace {

constexpr std::string_view page_entry_path = "/index.html";
constexpr std::string_view policy_header = "Content-Security-Policy";

// Refusals carry no body, media type or header: the page never reads them.
HttpResponse bare_status(int status) {
    HttpResponse response;
    response.status = status;
    return response;
}

std::string document_policy(const WebOrigins& origins) {
    std::string policy(origins.content_security_policy);
    policy += "; script-src 'self' ";
    policy += packaged_script_hashes;
    return policy;
}

const PackagedAsset* find_packaged_asset(std::string_view path) {
    const auto found = std::ranges::find(packaged_assets, path, &PackagedAsset::path);
    return found == packaged_assets.end() ? nullptr : &*found;
}

}  // namespace

HttpResponse serve_packaged_asset(std::string_view url, const WebOrigins& origins) {
    const auto raw_path = url_path_of(url, origins.page_origin);
    if (!raw_path) return bare_status(400);
    std::string_view trimmed = *raw_path;
    if (trimmed.ends_with('/')) trimmed.remove_suffix(1);
    auto path = percent_decode_utf8(trimmed);
    if (!path) return bare_status(400);
    if (path->empty()) *path = page_entry_path;

    const PackagedAsset* asset = find_packaged_asset(*path);
    if (!asset) return bare_status(404);
    auto body = brotli_decompress(asset->brotli);
    if (!body) return bare_status(404);

    HttpResponse response{
        .status = 200, .media_type = std::string(asset->media_type), .body = std::move(*body), .headers = {}};
    if (asset->path == page_entry_path) response.headers.emplace_back(policy_header, document_policy(origins));
    return response;
}

HttpResponse serve_local_file(std::string_view url, const WebOrigins& origins) {
    auto raw_path = url_path_of(url, origins.local_file_origin);
    if (!raw_path) return bare_status(400);
    if (raw_path->starts_with('/')) raw_path->remove_prefix(1);
    const auto path = percent_decode_utf8(*raw_path);
    if (!path) return bare_status(400);
    if (has_parent_segment(*path)) return bare_status(403);

    auto bytes = platform::read_regular_file(*path, local_file_size_limit);
    if (!bytes) return bare_status(404);
    const std::string_view media_type = media_type_of_contents(*bytes);
    return HttpResponse{.status = 200, .media_type = std::string(media_type), .body = std::move(*bytes), .headers = {}};
}

}  // namespace tessivar
