#pragma once
#include <string_view>

namespace tessivar {

// Where the page lives in the web view: its own origin, the origin under which
// it loads files by path, and the document's policy, which must name the
// latter in img-src. Each web view spells custom schemes its own way.
struct WebOrigins {
    std::string_view page_scheme;
    std::string_view page_origin;
    std::string_view local_file_scheme;
    std::string_view local_file_origin;
    // Part of the document's policy header; the page build adds script-src.
    std::string_view content_security_policy;
};

// WebKitGTK serves custom schemes as scheme://host.
inline constexpr WebOrigins linux_origins{
    .page_scheme = "tessivar",
    .page_origin = "tessivar://localhost",
    .local_file_scheme = "asset",
    .local_file_origin = "asset://localhost",
    .content_security_policy = "default-src 'self'; img-src 'self' asset: asset://localhost",
};

// WebView2 serves them as http://scheme.localhost.
inline constexpr WebOrigins windows_origins{
    .page_scheme = "tessivar",
    .page_origin = "http://tessivar.localhost",
    .local_file_scheme = "asset",
    .local_file_origin = "http://asset.localhost",
    .content_security_policy = "default-src 'self'; img-src 'self' asset: http://asset.localhost",
};

constexpr bool origins_agree(const WebOrigins& o) {
    return o.content_security_policy.ends_with(o.local_file_origin) &&
           o.page_origin.find(o.page_scheme) != o.page_origin.npos &&
           o.local_file_origin.find(o.local_file_scheme) != o.local_file_origin.npos &&
           o.page_origin != o.local_file_origin;
}
static_assert(origins_agree(linux_origins), "the Linux policy's img-src must name the local-file origin");
static_assert(origins_agree(windows_origins), "the Windows policy's img-src must name the local-file origin");

}  // namespace tessivar
