#pragma once
// The system web view inside the lens window. Creating it is one step of its
// own: it finds the runtime first and fails with a description naming what
// is missing.
//
// How the web view meets the core, the same as WebKitGTK's does:
//   - page requests: every message from the page's message channel goes to
//     Bridge::handle(sender_origin, message_json); the reply text goes back
//     to the page with the request's id. The sender's origin is the one the
//     web view reports for the posting document (origin_of, url_path.hpp).
//   - page events: the web view registers its script runner once with
//     Bridge::connect_page; the bridge builds every event script itself
//     (page_event.hpp).
//   - both origins (windows_origins in host_config.hpp): requests to the page's
//     own origin go to serve_packaged_asset, those to the local-file origin to
//     serve_local_file (asset_server.hpp); the web view only turns its request
//     into a URL and the HttpResponse back into its response.
#include <windows.h>

#include <memory>
#include <string>

#include "bridge.hpp"
#include "host_config.hpp"
#include "result.hpp"

namespace tessivar::win32 {

class WebView {
public:
    virtual ~WebView() = default;
};

// Creates the web view as a child of `window`, loading the page entry and
// connected to `bridge` as above.
Result<std::unique_ptr<WebView>> create_web_view(HWND window, const HostConfig& config, Bridge& bridge);

}  // namespace tessivar::win32
