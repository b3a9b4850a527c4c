#include "webview2_page.hpp"

#include <shlwapi.h>

#include <exception>

#include "errors.hpp"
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
    if (auto got = checked(web_view->lpVtbl->get_Settings(web_view, settings.put()), "get_Settings"); !got) return got;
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
        if (auto done = checked(put(s, on), std::string("put_") + name); !done) return done;
    // Newer settings, where the runtime has them: reload keys would reload the
    // page, pinch and swipe would zoom or navigate it.
    if (auto s3 = settings.query<wv2::ICoreWebView2Settings3>())
        s3->put_AreBrowserAcceleratorKeysEnabled(s3.get(), FALSE);
    if (auto s5 = settings.query<wv2::ICoreWebView2Settings5>()) s5->put_IsPinchZoomEnabled(s5.get(), FALSE);
    if (auto s6 = settings.query<wv2::ICoreWebView2Settings6>()) s6->put_IsSwipeNavigationEnabled(s6.get(), FALSE);
    return {};
}

}  // namespace

Result<std::unique_ptr<WebView2Page>> WebView2Page::attach(WebView2Parts parts, HWND window, PageService service) {
    std::unique_ptr<WebView2Page> page(new WebView2Page());
    page->parts_ = std::move(parts);
    page->window_ = window;
    page->service_ = std::make_shared<const PageService>(std::move(service));
    auto service_ptr = page->service_;
    auto* web_view = page->parts_.web_view.get();
    const auto& api = *web_view->lpVtbl;

    if (auto done = contain(web_view); !done) return std::unexpected(done.error());

    // No background of its own: the window shows through where the page paints nothing.
    auto controller2 = page->parts_.controller.query<wv2::ICoreWebView2Controller2>();
    if (!controller2) return fail("the WebView2 Runtime is too old: it cannot draw a transparent background");
    if (auto done = checked(controller2->put_DefaultBackgroundColor(controller2.get(), wv2::Color{0, 0, 0, 0}),
                            "put_DefaultBackgroundColor");
        !done)
        return std::unexpected(done.error());

    // Every request to either origin is answered here: one left unanswered
    // would go on to the network, to whatever listens on the loopback.
    auto* environment = page->parts_.environment.get();
    auto on_request = make_callback<wv2::ICoreWebView2WebResourceRequestedEventHandler>(
        [service_ptr, environment](wv2::ICoreWebView2*, wv2::ICoreWebView2WebResourceRequestedEventArgs* args) {
            auto response = response_for(environment, core_answer(args, *service_ptr));
            if (!response) response = response_for(environment, glue_failure());
            if (!response) return E_OUTOFMEMORY;
            return args->lpVtbl->put_Response(args, response.get());
        });
    for (std::string_view origin : {page->service_->page_origin, page->service_->local_file_origin}) {
        const std::wstring filter = wide_from_utf8(std::string(origin) + "/*");
        if (auto done =
                checked(api.AddWebResourceRequestedFilter(web_view, filter.c_str(), wv2::WebResourceContext::all),
                        "AddWebResourceRequestedFilter");
            !done)
            return std::unexpected(done.error());
    }
    wv2::EventRegistrationToken token{};
    if (auto done =
            checked(api.add_WebResourceRequested(web_view, on_request.get(), &token), "add_WebResourceRequested");
        !done)
        return std::unexpected(done.error());

    // The sender's origin is the URI of the document that posted the message.
    auto on_message = make_callback<wv2::ICoreWebView2WebMessageReceivedEventHandler>(
        [service_ptr](wv2::ICoreWebView2* sender, wv2::ICoreWebView2WebMessageReceivedEventArgs* args) {
            LPWSTR source = nullptr;
            LPWSTR json = nullptr;
            if (FAILED(args->lpVtbl->get_Source(args, &source))) return E_FAIL;
            const std::string origin(origin_of(take_string(source)));
            if (FAILED(args->lpVtbl->get_WebMessageAsJson(args, &json))) return E_FAIL;
            const auto reply = answer_enveloped(take_string(json), [&](std::string_view request) {
                return service_ptr->handle_request(origin, request);
            });
            if (service_ptr->page_spoke) service_ptr->page_spoke();
            if (!reply) {
                notice(reply.error().description);
                return S_OK;
            }
            const std::wstring text = wide_from_utf8(*reply);
            return sender->lpVtbl->PostWebMessageAsJson(sender, text.c_str());
        });
    if (auto done = checked(api.add_WebMessageReceived(web_view, on_message.get(), &token), "add_WebMessageReceived");
        !done)
        return std::unexpected(done.error());

    // The page never leaves its origin, and opens no windows.
    auto on_navigation = make_callback<wv2::ICoreWebView2NavigationStartingEventHandler>(
        [service_ptr](wv2::ICoreWebView2*, wv2::ICoreWebView2NavigationStartingEventArgs* args) {
            LPWSTR uri = nullptr;
            if (FAILED(args->lpVtbl->get_Uri(args, &uri))) return E_FAIL;
            if (!url_path_of(take_string(uri), service_ptr->page_origin)) args->lpVtbl->put_Cancel(args, TRUE);
            return S_OK;
        });
    if (auto done =
            checked(api.add_NavigationStarting(web_view, on_navigation.get(), &token), "add_NavigationStarting");
        !done)
        return std::unexpected(done.error());
    auto on_new_window = make_callback<wv2::ICoreWebView2NewWindowRequestedEventHandler>(
        [](wv2::ICoreWebView2*, wv2::ICoreWebView2NewWindowRequestedEventArgs* args) {
            return args->lpVtbl->put_Handled(args, TRUE);  // handled, with no window given: none opens
        });
    if (auto done =
            checked(api.add_NewWindowRequested(web_view, on_new_window.get(), &token), "add_NewWindowRequested");
        !done)
        return std::unexpected(done.error());

    // What a failed process means for the page is the shell's to decide.
    auto on_failure = make_callback<wv2::ICoreWebView2ProcessFailedEventHandler>(
        [service_ptr](wv2::ICoreWebView2*, wv2::ICoreWebView2ProcessFailedEventArgs* args) {
            wv2::ProcessFailedKind kind{};
            if (FAILED(args->lpVtbl->get_ProcessFailedKind(args, &kind))) return E_FAIL;
            if (service_ptr->process_failed) service_ptr->process_failed(kind);
            return S_OK;
        });
    if (auto done = checked(api.add_ProcessFailed(web_view, on_failure.get(), &token), "add_ProcessFailed"); !done)
        return std::unexpected(done.error());

    page->fit_to_window();
    // Hidden, the browser neither paints nor keeps what it painted: it shows
    // with the window, not before.
    auto* controller = page->parts_.controller.get();
    if (auto done = checked(controller->lpVtbl->put_IsVisible(controller, IsWindowVisible(window)), "put_IsVisible");
        !done)
        return std::unexpected(done.error());
    const std::wstring entry = wide_from_utf8(page->service_->entry_url);
    if (auto done = checked(api.Navigate(web_view, entry.c_str()), "Navigate"); !done)
        return std::unexpected(done.error());
    return page;
}

void WebView2Page::post(const std::string& message_json) {
    const std::wstring text = wide_from_utf8(message_json);
    parts_.web_view->PostWebMessageAsJson(parts_.web_view.get(), text.c_str());
}

void WebView2Page::fit_to_window() {
    RECT client{};
    GetClientRect(window_, &client);
    parts_.controller->put_Bounds(parts_.controller.get(), client);
}

void WebView2Page::focus() {
    parts_.controller->MoveFocus(parts_.controller.get(), wv2::MoveFocusReason::programmatic);
}

void WebView2Page::set_visible(bool visible) {
    parts_.controller->put_IsVisible(parts_.controller.get(), visible ? TRUE : FALSE);
    // Each toggle decodes a fresh screenshot, and the renderer keeps the decoded
    // ones until memory runs low: hidden, the lens asks it to let them go now.
    // A runtime older than the interface keeps them.
    if (auto memory = parts_.web_view.query<wv2::ICoreWebView2_19>())
        memory->put_MemoryUsageTargetLevel(
            memory.get(), visible ? wv2::MemoryUsageTargetLevel::normal : wv2::MemoryUsageTargetLevel::low);
}

void WebView2Page::reload() { parts_.web_view->Reload(parts_.web_view.get()); }

WebView2Page::~WebView2Page() {
    // A controller whose browser has gone is closed before it is let go.
    parts_.controller->Close(parts_.controller.get());
}

}  // namespace tessivar::win32
