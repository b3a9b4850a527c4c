#pragma once
// The system web view (WebView2) inside the lens window, for the life of the
// process. Creating it is one step of start-up: it finds the runtime, creates
// the browser in the window and loads the page, or fails with a description
// naming what is missing.
//
// How the web view meets the core, the same as WebKitGTK's does:
//   - page requests: every message from the page's message channel goes,
//     unwrapped from its request envelope (message_envelope.hpp), to
//     Bridge::handle(sender_origin, request_json); the reply goes back under
//     the request's id. The sender's origin is that of the posting document.
//   - page events: posted as page_event_json down the same channel, so that
//     they keep their order with the replies.
//   - both origins (windows_origins in host_config.hpp): requests to the page's
//     own origin go to serve_packaged_asset, those to the local-file origin to
//     serve_local_file (asset_server.hpp).
#include <functional>
#include <memory>
#include <string_view>

#include "bridge.hpp"
#include "host_config.hpp"
#include "lens_window.hpp"
#include "result.hpp"

namespace tessivar::win32 {

class WebView {
public:
    virtual ~WebView() = default;

    // What the lens window tells the web view (its size, focus, visibility).
    virtual WindowContent content() = 0;

    // The page's document went away and is about to be loaded again:
    // `page_lost` hears what happened ("render process exited"). A browser
    // process that exits takes the whole web view with it; it is built anew in
    // the same window, a few times a minute at most, after which the program
    // ends as at a failed start.
    virtual void on_page_lost(std::function<void(std::string_view what_happened)> page_lost) = 0;
};

// Creates the web view in `window`, loading the page entry and connected to
// `bridge` as above.
Result<std::unique_ptr<WebView>> create_web_view(LensWindow& window, const HostConfig& config, Bridge& bridge);

}  // namespace tessivar::win32
