#include "webview2_start.hpp"

#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "errors.hpp"
#include "log_file.hpp"
#include "message_pump.hpp"
#include "text.hpp"
#include "webview2_options.hpp"
#include "webview2_version.hpp"
#include "win32_config.hpp"

namespace tessivar::win32 {
namespace {

// Read by the runtime before its first frame, which would otherwise be white.
// Only for the creation: programs the host starts later must not inherit it.
constexpr wchar_t background_variable[] = L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR";

class TransparentFirstFrame {
public:
    TransparentFirstFrame() { SetEnvironmentVariableW(background_variable, L"0"); }
    ~TransparentFirstFrame() { SetEnvironmentVariableW(background_variable, nullptr); }
    TransparentFirstFrame(const TransparentFirstFrame&) = delete;
    TransparentFirstFrame& operator=(const TransparentFirstFrame&) = delete;
};

// Failures that a later attempt can get past: the browser processes of a copy
// that has just quit still hold the engine's folder.
bool may_pass(HRESULT result) {
    return result == HRESULT_FROM_WIN32(ERROR_INVALID_STATE) || result == HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);
}

template <class T>
struct Outcome {
    std::optional<HRESULT> result;
    ComPtr<T> value;
};

// One asynchronous creation: `start` hands the runtime a handler; the result
// arrives through the message loop. `code` receives the failure's HRESULT.
template <class T, class Handler, class Start>
Result<ComPtr<T>> create_once(std::string_view what, HRESULT& code, Start start) {
    // Shared with the handler, which the runtime may still call after an early return.
    auto outcome = std::make_shared<Outcome<T>>();
    auto handler = make_callback<Handler>([outcome](HRESULT result, T* created) {
        // The official loader asks the result for its interface rather than trusting the pointer's type.
        if (SUCCEEDED(result) && created) outcome->value = ComPtr<T>::borrow(created).template query<T>();
        outcome->result = result;
        return S_OK;
    });
    code = start(handler.get());
    if (FAILED(code)) return std::unexpected(hresult_error(what, code));
    if (pump_until([&] { return outcome->result.has_value(); }) == Waited::quit)
        return fail("the message loop ended while " + std::string(what) + " was under way");
    code = *outcome->result;
    if (FAILED(code)) return std::unexpected(hresult_error(what, code));
    if (!outcome->value) return fail(std::string(what) + " gave no object of the expected interface");
    return std::move(outcome->value);
}

// Tries again, after a wait with messages dispatched, while the failure is one
// that can pass; every attempt's result goes to the log.
template <class T, class Attempt>
Result<ComPtr<T>> with_retries(std::string_view what, Attempt attempt) {
    for (size_t tried = 0;; ++tried) {
        HRESULT code = S_OK;
        auto made = attempt(code);
        log_line(made ? std::string(what) + ": done" : made.error().description);
        if (made || !may_pass(code) || tried == std::size(web_view_creation_retry_delays_ms)) return made;
        if (!pump_for(web_view_creation_retry_delays_ms[tried])) return made;
    }
}

std::string browser_version(wv2::ICoreWebView2Environment* environment) {
    LPWSTR version = nullptr;
    if (FAILED(environment->lpVtbl->get_BrowserVersionString(environment, &version)) || !version) return "unknown";
    std::string text = utf8_lossy(version);
    CoTaskMemFree(version);
    return text;
}

}  // namespace

Result<WebView2Parts> start_webview2(const WebView2Runtime& runtime, const std::wstring& user_data_folder,
                                     HWND parent) {
    using Environment = wv2::ICoreWebView2Environment;
    using Controller = wv2::ICoreWebView2Controller;
    const TransparentFirstFrame transparent;
    const std::wstring arguments = browser_arguments(runtime.user_arguments());
    WebView2Parts parts;

    constexpr std::string_view making_environment = "creating the WebView2 environment";
    auto environment = with_retries<Environment>(making_environment, [&](HRESULT& code) {
        return create_once<Environment, wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
            making_environment, code, [&](auto* handler) {
                const auto options = make_environment_options(arguments);
                return runtime.create_environment(user_data_folder, options.get(), handler);
            });
    });
    if (!environment) return std::unexpected(environment.error());
    parts.environment = std::move(*environment);
    const std::string version = browser_version(parts.environment.get());
    log_line("WebView2 runtime version " + version + ", browser arguments \"" + utf8_lossy(arguments) + "\"");
    TRY(check_runtime_version(version));

    constexpr std::string_view making_controller = "creating the WebView2 controller";
    auto controller = with_retries<Controller>(making_controller, [&](HRESULT& code) {
        return create_once<Controller, wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
            making_controller, code, [&](auto* handler) {
                return parts.environment->CreateCoreWebView2Controller(parts.environment.get(), parent, handler);
            });
    });
    if (!controller) return std::unexpected(controller.error());
    parts.controller = std::move(*controller);

    const HRESULT got = parts.controller->get_CoreWebView2(parts.controller.get(), parts.web_view.put());
    if (FAILED(got) || !parts.web_view)
        return std::unexpected(
            hresult_error("ICoreWebView2Controller::get_CoreWebView2", FAILED(got) ? got : E_POINTER));
    return parts;
}

}  // namespace tessivar::win32
