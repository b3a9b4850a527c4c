// WebView2 started without Microsoft's loader library (webview2_runtime.hpp),
// through the program's own COM declarations (webview2_api.hpp).
#include "web_view.hpp"

#include <objbase.h>

#include <deque>
#include <string>

#include "app_folder.hpp"
#include "asset_server.hpp"
#include "browser_exit.hpp"
#include "errors.hpp"
#include "log_file.hpp"
#include "message_pump.hpp"
#include "page_event.hpp"
#include "shell_startup.hpp"
#include "webview2_page.hpp"
#include "webview2_runtime.hpp"
#include "webview2_start.hpp"
#include "win32_config.hpp"

namespace tessivar::win32 {
namespace {

const char* process_name(wv2::ProcessFailedKind kind) {
    switch (kind) {
        case wv2::ProcessFailedKind::browser_process_exited:
            return "browser process exited";
        case wv2::ProcessFailedKind::render_process_exited:
            return "render process exited";
        case wv2::ProcessFailedKind::render_process_unresponsive:
            return "render process stopped responding";
        case wv2::ProcessFailedKind::frame_render_process_exited:
            return "frame render process exited";
        case wv2::ProcessFailedKind::utility_process_exited:
            return "utility process exited";
        case wv2::ProcessFailedKind::sandbox_helper_process_exited:
            return "sandbox helper process exited";
        case wv2::ProcessFailedKind::gpu_process_exited:
            return "GPU process exited";
    }
    return "process of an unknown kind exited";
}

class WebView2View final : public WebView {
public:
    WebView2View(LensWindow& window, const HostConfig& config, Bridge& bridge, WebView2Runtime runtime,
                 std::wstring folder)
        : window_(window), config_(config), bridge_(bridge), runtime_(std::move(runtime)), folder_(std::move(folder)) {}

    // Environment, controller and page, in the window; the bridge's events go to this page.
    Result<void> build() {
        WebView2Parts parts = TRY(start_webview2(runtime_, folder_, window_.handle()));
        exit_ = TRY(BrowserExit::watch(parts.environment));
        const WebOrigins& origins = config_.origins;
        PageService service{
            .page_origin = origins.page_origin,
            .local_file_origin = origins.local_file_origin,
            .entry_url = std::string(origins.page_origin) + "/" + std::string(config_.page_entry),
            .serve_page = [&origins](std::string_view url) { return serve_packaged_asset(url, origins); },
            .serve_local_file = [&origins](std::string_view url) { return serve_local_file(url, origins); },
            .handle_request = [this](std::string_view origin,
                                     std::string_view request) { return bridge_.handle(origin, request); },
            .page_spoke = [this] { unresponsive_reports_ = 0; },
            .process_failed = [this](wv2::ProcessFailedKind kind) { on_process_failed(kind); },
        };
        page_ = TRY(WebView2Page::attach(std::move(parts), window_.handle(), std::move(service)));
        // Every event is a hotkey press (or a toggle request, which is one):
        // the page works at once, so it is woken before it hears of it.
        bridge_.connect_page([this](std::string_view name, const nlohmann::json& payload) {
            if (!page_) return;
            page_->wake();
            page_->post(page_event_json(name, payload));
        });
        return {};
    }

    WindowContent content() override {
        return {.fit =
                    [this] {
                        if (page_) page_->fit_to_window();
                    },
                .focus =
                    [this] {
                        if (page_) page_->focus();
                    },
                .set_visible =
                    [this](bool visible) {
                        if (page_) page_->set_visible(visible);
                    }};
    }

    void on_page_lost(std::function<void(std::string_view)> page_lost) override { page_lost_ = std::move(page_lost); }

private:
    void lost(std::string_view what_happened) {
        if (page_lost_) page_lost_(what_happened);
    }

    void on_process_failed(wv2::ProcessFailedKind kind) {
        using Kind = wv2::ProcessFailedKind;
        if (kind == Kind::render_process_unresponsive) return on_unresponsive();
        log_line(std::string("the web view's ") + process_name(kind));
        switch (kind) {
            case Kind::render_process_exited:
                lost(process_name(kind));
                page_->reload();
                return;
            case Kind::browser_process_exited:
                // The web view is closed for good; it is replaced once this
                // event, which it is still delivering, is done.
                window_.defer([this] { rebuild(); });
                return;
            default:
                return;  // the runtime brings the GPU and helper processes back itself
        }
    }

    // Said again every few seconds while the renderer stays hung; a busy
    // machine says it once or twice. The page is reloaded only when the
    // reports go on; an episode ends when the page speaks again.
    void on_unresponsive() {
        const ULONGLONG now = GetTickCount64();
        if (unresponsive_reports_ > 0 && now - last_unresponsive_ > unresponsive_report_gap_ms)
            unresponsive_reports_ = 0;
        last_unresponsive_ = now;
        ++unresponsive_reports_;
        const bool reload = unresponsive_reports_ >= unresponsive_reports_before_reload;
        log_line("the web view's render process stopped responding (report " + std::to_string(unresponsive_reports_) +
                 (reload ? "): loading the page again"
                         : " of " + std::to_string(unresponsive_reports_before_reload) + " before a reload)"));
        if (!reload) return;
        unresponsive_reports_ = 0;
        lost(process_name(wv2::ProcessFailedKind::render_process_unresponsive));
        page_->reload();
    }

    // The old browser's processes may still hold the engine's folder: the
    // new environment waits for the runtime's word that they are gone, or
    // for a deadline, after which creation's retries take over.
    void wait_for_browser_exit() {
        if (pump_until([this] { return exit_->happened(); }, browser_exit_wait_ms) == Waited::timed_out)
            log_line("no word of the old browser processes' exit within " + std::to_string(browser_exit_wait_ms) +
                     " ms: building the web view anyway");
        exit_.reset();
    }

    void rebuild() {
        const ULONGLONG now = GetTickCount64();
        while (!rebuilds_.empty() && now - rebuilds_.front() > browser_rebuild_span_ms) rebuilds_.pop_front();
        if (rebuilds_.size() >= size_t(browser_rebuild_limit))
            shell_failed(Error{"the WebView2 browser process exited " + std::to_string(browser_rebuild_limit + 1) +
                               " times within " + std::to_string(browser_rebuild_span_ms / 1000) + " seconds"});
        rebuilds_.push_back(now);
        // The dead web view is closed first, so that hiding the lens does not
        // call into it; what the old page registered goes before anything
        // can reach it.
        page_.reset();
        lost("browser process exited");
        wait_for_browser_exit();
        if (auto built = build(); !built) shell_failed(built.error());
        log_line("the web view was built again");
    }

    LensWindow& window_;
    const HostConfig& config_;
    Bridge& bridge_;
    WebView2Runtime runtime_;
    std::wstring folder_;
    std::unique_ptr<BrowserExit> exit_;  // before page_: it outlives the page it watches
    std::unique_ptr<WebView2Page> page_;
    std::function<void(std::string_view)> page_lost_;
    int unresponsive_reports_ = 0;
    ULONGLONG last_unresponsive_ = 0;
    std::deque<ULONGLONG> rebuilds_;
};

}  // namespace

Result<std::unique_ptr<WebView>> create_web_view(LensWindow& window, const HostConfig& config, Bridge& bridge) {
    // WebView2's objects live in a single-threaded apartment: this thread's.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(com)) return std::unexpected(hresult_error("CoInitializeEx", com));
    WebView2Runtime runtime = TRY(WebView2Runtime::find());
    log_line("WebView2 runtime: " + runtime.description());
    std::wstring folder = TRY(app_folder(config.identifier));
    auto view = std::make_unique<WebView2View>(window, config, bridge, std::move(runtime), std::move(folder));
    TRY(view->build());
    return view;
}

}  // namespace tessivar::win32
