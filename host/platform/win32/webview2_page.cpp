#include "webview2_page.hpp"

#include <shlwapi.h>

#include <exception>

#include "errors.hpp"
#include "log_file.hpp"
#include "message_envelope.hpp"
#include "notices.hpp"
#include "text.hpp"
#include "url_path.hpp"

namespace tessivar::win32 {
namespace {

// Strings the web view hands out are ours to free.
std::string take_string(LPWSTR text) {
    std::string value = text ? utf8_lossy(text) : std::string();
    CoTaskMemFree(text);
    return value;
}

Result<void> checked(HRESULT result, std::string_view call) {
    if (FAILED(result)) return std::unexpected(hresult_error(call, result));
    return {};
}

// For calls whose failure the page outlives: one log line, nothing more.
void logged(HRESULT result, std::string_view call) {
    if (FAILED(result)) log_line(hresult_error(call, result).description);
}

// Registers a handler made from `function` with one of the web view's add_
// calls. The handlers stay for the web view's life, so their tokens are not kept.
template <class Handler, class Function>
Result<void> listen(wv2::ICoreWebView2* web_view,
                    HRESULT(STDMETHODCALLTYPE* add)(wv2::ICoreWebView2*, Handler*, wv2::EventRegistrationToken*),
                    std::string_view call, Function function) {
    const auto handler = make_callback<Handler>(std::move(function));
    wv2::EventRegistrationToken token{};
    return checked(add(web_view, handler.get(), &token), call);
}

// Every status the core answers with, and the glue's own 500.
const char* reason_phrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Unknown";
    }
}

// Raw header text as CreateWebResourceResponse's documentation writes it:
// "Name: value" lines joined by a newline.
std::wstring header_text(const HttpResponse& response) {
    std::string text;
    if (!response.media_type.empty()) text += "Content-Type: " + response.media_type;
    for (const auto& [name, value] : response.headers) {
        if (!text.empty()) text += "\n";
        text += name + ": " + value;
    }
    return wide_from_utf8(text);
}

HttpResponse glue_failure() { return HttpResponse{500, "", "", {}}; }

// What the core's handlers answer for `args`' request; 500 when the request
// cannot be read or the handler fails.
HttpResponse core_answer(wv2::ICoreWebView2WebResourceRequestedEventArgs* args, const PageService& service) {
    ComPtr<wv2::ICoreWebView2WebResourceRequest> request;
    if (FAILED(args->lpVtbl->get_Request(args, request.put())) || !request) return glue_failure();
    LPWSTR uri = nullptr;
    if (FAILED(request->get_Uri(request.get(), &uri)) || !uri) return glue_failure();
    const std::string url = take_string(uri);
    try {
        if (url_path_of(url, service.page_origin)) return service.serve_page(url);
        if (url_path_of(url, service.local_file_origin)) return service.serve_local_file(url);
        return HttpResponse{404, "", "", {}};
    } catch (const std::exception&) {  // nothing may unwind into the runtime
        return glue_failure();
    }
}

// A response object for `answer`; an empty result when even that fails.
ComPtr<wv2::ICoreWebView2WebResourceResponse> response_for(wv2::ICoreWebView2Environment* environment,
                                                           const HttpResponse& answer) {
    IStream* body = nullptr;
    if (!answer.body.empty()) {
        body =
            SHCreateMemStream(reinterpret_cast<const BYTE*>(answer.body.data()), static_cast<UINT>(answer.body.size()));
        // No memory for the copy: a failure, never an empty 200.
        if (!body)
            return answer.status == 500 ? ComPtr<wv2::ICoreWebView2WebResourceResponse>()
                                        : response_for(environment, glue_failure());
    }
    const std::wstring reason = wide_from_utf8(reason_phrase(answer.status));
    const std::wstring headers = header_text(answer);
    ComPtr<wv2::ICoreWebView2WebResourceResponse> response;
    const HRESULT made = environment->lpVtbl->CreateWebResourceResponse(
        environment, body, answer.status, reason.c_str(), headers.c_str(), response.put());
    if (body) body->Release();  // the response holds its own reference
    if (FAILED(made)) response.reset();
    return response;
}

Result<void> contain(wv2::ICoreWebView2* web_view) {
    ComPtr<wv2::ICoreWebView2Settings> settings;
    TRY(checked(web_view->lpVtbl->get_Settings(web_view, settings.put()), "get_Settings"));
    auto* s = settings.get();
    const auto& v = *s->lpVtbl;
    for (auto [put, on, name] : {std::tuple{v.put_IsScriptEnabled, TRUE, "IsScriptEnabled"},
                                 {v.put_IsWebMessageEnabled, TRUE, "IsWebMessageEnabled"},
                                 {v.put_AreDefaultScriptDialogsEnabled, FALSE, "AreDefaultScriptDialogsEnabled"},
                                 {v.put_IsStatusBarEnabled, FALSE, "IsStatusBarEnabled"},
                                 {v.put_AreDevToolsEnabled, FALSE, "AreDevToolsEnabled"},
                                 {v.put_AreDefaultContextMenusEnabled, FALSE, "AreDefaultContextMenusEnabled"},
                                 {v.put_AreHostObjectsAllowed, FALSE, "AreHostObjectsAllowed"},
                                 {v.put_IsZoomControlEnabled, FALSE, "IsZoomControlEnabled"},
                                 {v.put_IsBuiltInErrorPageEnabled, FALSE, "IsBuiltInErrorPageEnabled"}})
        TRY(checked(put(s, on), std::string("put_") + name));
    // Newer settings, where the runtime has them: reload keys would reload the
    // page, pinch and swipe would zoom or navigate it.
    if (auto s3 = settings.query<wv2::ICoreWebView2Settings3>())
        logged(s3->put_AreBrowserAcceleratorKeysEnabled(s3.get(), FALSE), "put_AreBrowserAcceleratorKeysEnabled");
    if (auto s5 = settings.query<wv2::ICoreWebView2Settings5>())
        logged(s5->put_IsPinchZoomEnabled(s5.get(), FALSE), "put_IsPinchZoomEnabled");
    if (auto s6 = settings.query<wv2::ICoreWebView2Settings6>())
        logged(s6->put_IsSwipeNavigationEnabled(s6.get(), FALSE), "put_IsSwipeNavigationEnabled");
    return {};
}

// No background of its own: the window shows through where the page paints nothing.
Result<void> see_through(const ComPtr<wv2::ICoreWebView2Controller>& controller) {
    const auto controller2 = controller.query<wv2::ICoreWebView2Controller2>();
    if (!controller2) return fail("the WebView2 Runtime is too old: it cannot draw a transparent background");
    return checked(controller2->put_DefaultBackgroundColor(controller2.get(), wv2::Color{0, 0, 0, 0}),
                   "put_DefaultBackgroundColor");
}

}  // namespace

Result<std::unique_ptr<WebView2Page>> WebView2Page::attach(WebView2Parts parts, HWND window, PageService service) {
    std::unique_ptr<WebView2Page> page(new WebView2Page());
    page->parts_ = std::move(parts);
    page->window_ = window;
    page->service_ = std::make_shared<const PageService>(std::move(service));
    auto* web_view = page->parts_.web_view.get();

    TRY(contain(web_view));
    TRY(see_through(page->parts_.controller));
    TRY(page->answer_requests());
    TRY(page->take_messages());
    TRY(page->keep_on_origin());
    TRY(page->open_no_windows());
    TRY(page->report_failures());

    page->fit_to_window();
    // Hidden, the browser neither paints nor keeps what it painted: it shows
    // with the window, not before. A web view built while the lens is hidden
    // starts at the LOW memory target, as the lens it replaces had.
    auto* controller = page->parts_.controller.get();
    const bool visible = IsWindowVisible(window) != FALSE;
    TRY(checked(controller->lpVtbl->put_IsVisible(controller, visible ? TRUE : FALSE), "put_IsVisible"));
    page->set_memory_target(visible ? wv2::MemoryUsageTargetLevel::normal : wv2::MemoryUsageTargetLevel::low);
    const std::wstring entry = wide_from_utf8(page->service_->entry_url);
    TRY(checked(web_view->lpVtbl->Navigate(web_view, entry.c_str()), "Navigate"));
    return page;
}

// Every request to either origin is answered here: one left unanswered would
// go on to the network, to whatever listens on the loopback.
Result<void> WebView2Page::answer_requests() {
    auto* web_view = parts_.web_view.get();
    for (std::string_view origin : {service_->page_origin, service_->local_file_origin}) {
        const std::wstring filter = wide_from_utf8(std::string(origin) + "/*");
        TRY(checked(
            web_view->lpVtbl->AddWebResourceRequestedFilter(web_view, filter.c_str(), wv2::WebResourceContext::all),
            "AddWebResourceRequestedFilter"));
    }
    return listen(web_view, web_view->lpVtbl->add_WebResourceRequested, "add_WebResourceRequested",
                  [service = service_, environment = parts_.environment](
                      wv2::ICoreWebView2*, wv2::ICoreWebView2WebResourceRequestedEventArgs* args) {
                      auto response = response_for(environment.get(), core_answer(args, *service));
                      if (!response) response = response_for(environment.get(), glue_failure());
                      if (!response) return E_OUTOFMEMORY;
                      return args->lpVtbl->put_Response(args, response.get());
                  });
}

// The sender's origin is the URI of the document that posted the message.
Result<void> WebView2Page::take_messages() {
    auto* web_view = parts_.web_view.get();
    return listen(
        web_view, web_view->lpVtbl->add_WebMessageReceived, "add_WebMessageReceived",
        [service = service_](wv2::ICoreWebView2* sender, wv2::ICoreWebView2WebMessageReceivedEventArgs* args) {
            LPWSTR source = nullptr;
            if (const HRESULT got = args->lpVtbl->get_Source(args, &source); FAILED(got)) return got;
            const std::string origin(origin_of(take_string(source)));
            LPWSTR json = nullptr;
            if (const HRESULT got = args->lpVtbl->get_WebMessageAsJson(args, &json); FAILED(got)) return got;
            const auto reply = answer_enveloped(
                take_string(json), [&](std::string_view request) { return service->handle_request(origin, request); });
            if (service->page_spoke) service->page_spoke();
            if (!reply) {
                notice(reply.error().description);
                return S_OK;
            }
            const std::wstring text = wide_from_utf8(*reply);
            return sender->lpVtbl->PostWebMessageAsJson(sender, text.c_str());
        });
}

// The page never leaves its origin.
Result<void> WebView2Page::keep_on_origin() {
    auto* web_view = parts_.web_view.get();
    return listen(web_view, web_view->lpVtbl->add_NavigationStarting, "add_NavigationStarting",
                  [service = service_](wv2::ICoreWebView2*, wv2::ICoreWebView2NavigationStartingEventArgs* args) {
                      LPWSTR uri = nullptr;
                      if (const HRESULT got = args->lpVtbl->get_Uri(args, &uri); FAILED(got)) return got;
                      if (url_path_of(take_string(uri), service->page_origin)) return S_OK;
                      return args->lpVtbl->put_Cancel(args, TRUE);
                  });
}

// Handled, with no window given: none opens.
Result<void> WebView2Page::open_no_windows() {
    auto* web_view = parts_.web_view.get();
    return listen(web_view, web_view->lpVtbl->add_NewWindowRequested, "add_NewWindowRequested",
                  [](wv2::ICoreWebView2*, wv2::ICoreWebView2NewWindowRequestedEventArgs* args) {
                      return args->lpVtbl->put_Handled(args, TRUE);
                  });
}

// What a failed process means for the page is the shell's to decide.
Result<void> WebView2Page::report_failures() {
    auto* web_view = parts_.web_view.get();
    return listen(web_view, web_view->lpVtbl->add_ProcessFailed, "add_ProcessFailed",
                  [service = service_](wv2::ICoreWebView2*, wv2::ICoreWebView2ProcessFailedEventArgs* args) {
                      wv2::ProcessFailedKind kind{};
                      if (const HRESULT got = args->lpVtbl->get_ProcessFailedKind(args, &kind); FAILED(got)) return got;
                      if (service->process_failed) service->process_failed(kind);
                      return S_OK;
                  });
}

void WebView2Page::post(const std::string& message_json) {
    const std::wstring text = wide_from_utf8(message_json);
    logged(parts_.web_view->PostWebMessageAsJson(parts_.web_view.get(), text.c_str()), "PostWebMessageAsJson");
}

void WebView2Page::wake() { set_memory_target(wv2::MemoryUsageTargetLevel::normal); }

void WebView2Page::fit_to_window() {
    RECT client{};
    GetClientRect(window_, &client);
    logged(parts_.controller->put_Bounds(parts_.controller.get(), client), "put_Bounds");
}

void WebView2Page::focus() {
    logged(parts_.controller->MoveFocus(parts_.controller.get(), wv2::MoveFocusReason::programmatic), "MoveFocus");
}

void WebView2Page::set_visible(bool visible) {
    logged(parts_.controller->put_IsVisible(parts_.controller.get(), visible ? TRUE : FALSE), "put_IsVisible");
    set_memory_target(visible ? wv2::MemoryUsageTargetLevel::normal : wv2::MemoryUsageTargetLevel::low);
}

// Each toggle decodes a fresh screenshot, and the renderer keeps the decoded
// ones until memory runs low: hidden, the lens asks it to let them go now. The
// runtime may swap what it lets go out to disk, so the target is NORMAL again
// before the page works. A runtime older than the interface keeps them.
void WebView2Page::set_memory_target(wv2::MemoryUsageTargetLevel level) {
    if (memory_target_ == level) return;
    const auto memory = parts_.web_view.query<wv2::ICoreWebView2_19>();
    if (!memory) return;
    const HRESULT set = memory->put_MemoryUsageTargetLevel(memory.get(), level);
    logged(set, "put_MemoryUsageTargetLevel");
    if (SUCCEEDED(set)) memory_target_ = level;
}

void WebView2Page::reload() { logged(parts_.web_view->Reload(parts_.web_view.get()), "Reload"); }

WebView2Page::~WebView2Page() {
    // A controller whose browser has gone is closed before it is let go.
    logged(parts_.controller->Close(parts_.controller.get()), "Close");
}

}  // namespace tessivar::win32
