// WebView2 started without Microsoft's loader library (webview2_runtime.hpp),
// through the program's own COM declarations (webview2_api.hpp).
#include "web_view.hpp"

#include <objbase.h>

#include "asset_server.hpp"
#include "errors.hpp"
#include "page_event.hpp"
#include "webview2_page.hpp"
#include "webview2_runtime.hpp"
#include "webview2_start.hpp"

namespace tessivar::win32 {
namespace {

class WebView2View final : public WebView {
public:
    WebView2View(WebView2Runtime runtime, std::unique_ptr<WebView2Page> page)
        : runtime_(std::move(runtime)), page_(std::move(page)) {}

private:
    WebView2Runtime runtime_;  // keeps the runtime's module loaded
    std::unique_ptr<WebView2Page> page_;
};

}  // namespace

Result<std::unique_ptr<WebView>> create_web_view(LensWindow& window, const HostConfig& config, Bridge& bridge) {
    // WebView2's objects live in a single-threaded apartment: this thread's.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(com)) return std::unexpected(hresult_error("CoInitializeEx", com));
    // The runtime reads this before its first frame, which would otherwise be white.
    SetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", L"0");

    auto runtime = WebView2Runtime::find();
    if (!runtime) return std::unexpected(runtime.error());
    const auto folder = webview2_user_data_folder(config.identifier);
    if (!folder) return std::unexpected(folder.error());
    auto parts = start_webview2(*runtime, *folder, window.handle());
    if (!parts) return std::unexpected(parts.error());

    const WebOrigins& origins = config.origins;
    PageService service{
        .page_origin = origins.page_origin,
        .local_file_origin = origins.local_file_origin,
        .entry_url = std::string(origins.page_origin) + "/" + std::string(config.page_entry),
        .serve_page = [&origins](std::string_view url) { return serve_packaged_asset(url, origins); },
        .serve_local_file = [&origins](std::string_view url) { return serve_local_file(url, origins); },
        .handle_request = [&bridge](std::string_view origin,
                                    std::string_view request) { return bridge.handle(origin, request); },
    };
    auto page = WebView2Page::attach(std::move(*parts), window.handle(), std::move(service));
    if (!page) return std::unexpected(page.error());

    WebView2Page* shown = page->get();
    bridge.connect_page(
        [shown](std::string_view name, const nlohmann::json& payload) { shown->post(page_event_json(name, payload)); });
    window.on_resized([shown] { shown->fit_to_window(); });
    window.on_activated([shown] { shown->focus(); });
    return std::make_unique<WebView2View>(std::move(*runtime), std::move(*page));
}

}  // namespace tessivar::win32
