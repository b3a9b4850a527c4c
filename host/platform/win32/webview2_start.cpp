#include "webview2_start.hpp"

#include <memory>
#include <optional>

#include "errors.hpp"

namespace tessivar::win32 {
namespace {

// Dispatches messages until `done` holds; false if WM_QUIT came first.
template <class Done>
bool pump_until(Done done) {
    MSG message;
    while (!done()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));  // leave it for the real loop
            return false;
        }
        if (got == -1) return false;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

template <class T>
struct Outcome {
    std::optional<HRESULT> result;
    ComPtr<T> value;
};

}  // namespace

Result<WebView2Parts> start_webview2(const WebView2Runtime& runtime, const std::wstring& user_data_folder,
                                     HWND parent) {
    WebView2Parts parts;
    {
        // Shared with the handler, which the runtime may still call after an early return.
        auto outcome = std::make_shared<Outcome<wv2::ICoreWebView2Environment>>();
        auto& created = *outcome;
        auto handler = make_callback<wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
            [outcome](HRESULT result, wv2::ICoreWebView2Environment* environment) {
                outcome->value = ComPtr<wv2::ICoreWebView2Environment>::borrow(environment);
                outcome->result = result;
                return S_OK;
            });
        const HRESULT started = runtime.create_environment(user_data_folder, handler.get());
        if (FAILED(started)) return std::unexpected(hresult_error("creating the WebView2 environment", started));
        if (!pump_until([&] { return created.result.has_value(); }))
            return fail("the message loop ended while the WebView2 environment was being created");
        if (FAILED(*created.result))
            return std::unexpected(hresult_error("creating the WebView2 environment", *created.result));
        if (!created.value) return fail("the WebView2 runtime created no environment");
        parts.environment = std::move(created.value);
    }
    {
        // Shared with the handler, which the runtime may still call after an early return.
        auto outcome = std::make_shared<Outcome<wv2::ICoreWebView2Controller>>();
        auto& created = *outcome;
        auto handler = make_callback<wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
            [outcome](HRESULT result, wv2::ICoreWebView2Controller* controller) {
                outcome->value = ComPtr<wv2::ICoreWebView2Controller>::borrow(controller);
                outcome->result = result;
                return S_OK;
            });
        const HRESULT started =
            parts.environment->CreateCoreWebView2Controller(parts.environment.get(), parent, handler.get());
        if (FAILED(started)) return std::unexpected(hresult_error("creating the WebView2 controller", started));
        if (!pump_until([&] { return created.result.has_value(); }))
            return fail("the message loop ended while the WebView2 controller was being created");
        if (FAILED(*created.result))
            return std::unexpected(hresult_error("creating the WebView2 controller", *created.result));
        if (!created.value) return fail("the WebView2 runtime created no controller");
        parts.controller = std::move(created.value);
    }
    const HRESULT got = parts.controller->get_CoreWebView2(parts.controller.get(), parts.web_view.put());
    if (FAILED(got) || !parts.web_view)
        return std::unexpected(
            hresult_error("ICoreWebView2Controller::get_CoreWebView2", FAILED(got) ? got : E_POINTER));
    return parts;
}

}  // namespace tessivar::win32
