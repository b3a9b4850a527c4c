#pragma once
// Finding and loading the WebView2 runtime without Microsoft's loader library:
// WebView2Loader.dll beside the program if present, else the fixed-version
// runtime named by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, else the installed
// (Evergreen) runtime that EdgeUpdate registers. Once loaded, the module is
// never freed, on any path: objects and threads of the runtime may still run
// after a failed start, and unloading their code under them would turn a
// clean failure into a crash.
#include <windows.h>

#include <string>

#include "com.hpp"
#include "result.hpp"
#include "webview2_api.hpp"
#include "webview2_options.hpp"

namespace tessivar::win32 {

class WebView2Runtime {
public:
    static Result<WebView2Runtime> find();

    // Starts creating the environment; `handler` is called later, from the
    // message loop, with the outcome.
    HRESULT create_environment(const std::wstring& user_data_folder, wv2::ICoreWebView2EnvironmentOptions* options,
                               wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) const;

    // Microsoft's loader appends the user's WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS
    // itself; the runtime's entry point leaves that to its caller.
    UserArguments user_arguments() const {
        return loader_entry_ ? UserArguments::added_by_the_runtime : UserArguments::added_here;
    }

    // Which runtime this is, for messages: "<how found>: <path>".
    const std::string& description() const { return description_; }

private:
    WebView2Runtime() = default;

    wv2::CreateEnvironmentWithOptions loader_entry_ = nullptr;
    wv2::CreateEnvironmentInternal runtime_entry_ = nullptr;
    int runtime_kind_ = 0;
    std::string description_;
};

}  // namespace tessivar::win32
