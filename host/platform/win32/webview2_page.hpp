#pragma once
// The page inside a started WebView2: the engine's extras switched off, a
// transparent background, both origins answered by the core's handlers, the
// request channel into the bridge and events back down it, navigation kept on
// the page's origin.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "asset_server.hpp"
#include "result.hpp"
#include "webview2_start.hpp"

namespace tessivar::win32 {

// What the page reaches through the web view.
struct PageService {
    std::string_view page_origin;        // "http://tessivar.localhost"
    std::string_view local_file_origin;  // "http://asset.localhost"
    std::string entry_url;
    std::function<HttpResponse(std::string_view url)> serve_page;
    std::function<HttpResponse(std::string_view url)> serve_local_file;
    // A request (JSON text) from a document of `origin`; returns the reply.
    std::function<std::string(std::string_view origin, std::string_view request_json)> handle_request;
    // The page posted a message: its document is alive.
    std::function<void()> page_spoke;
    // One of the browser's processes failed.
    std::function<void(wv2::ProcessFailedKind)> process_failed;
};

class WebView2Page {
public:
    // Sets the web view up and starts loading the entry; `window` is the one
    // the controller was created in.
    static Result<std::unique_ptr<WebView2Page>> attach(WebView2Parts parts, HWND window, PageService service);

    // A message to the page: a reply or an event, as JSON text.
    void post(const std::string& message_json);
    // The memory target back to NORMAL before the page hears of a press: what
    // was swapped out while hidden comes back for the work the press starts.
    void wake();
    // The browser fills the window's client area.
    void fit_to_window();
    // Keyboard focus into the browser, which activating the window alone
    // does not give it.
    void focus();
    // Follows the window: hidden, the runtime throttles the page and lets its
    // painted content go, and the memory target is LOW; shown, NORMAL.
    void set_visible(bool visible);
    // The page's document afresh, in the same browser.
    void reload();

    // Closes the controller: used when the browser is gone for good.
    ~WebView2Page();
    WebView2Page(const WebView2Page&) = delete;
    WebView2Page& operator=(const WebView2Page&) = delete;

private:
    WebView2Page() = default;

    // One registration each, all before the page loads.
    Result<void> answer_requests();
    Result<void> take_messages();
    Result<void> keep_on_origin();
    Result<void> open_no_windows();
    Result<void> report_failures();
    void set_memory_target(wv2::MemoryUsageTargetLevel level);

    WebView2Parts parts_;
    HWND window_ = nullptr;
    std::shared_ptr<const PageService> service_;
    std::optional<wv2::MemoryUsageTargetLevel> memory_target_;  // as last set
};

}  // namespace tessivar::win32
