#pragma once
// Finding and loading the WebView2 runtime without Microsoft's loader library:
// WebView2Loader.dll beside the program if present, else the fixed-version
// runtime named by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, else the installed
// (Evergreen) runtime that EdgeUpdate registers. The module stays loaded for
// the life of the process.
#include <windows.h>

#include <string>

#include "com.hpp"
#include "handles.hpp"
#include "result.hpp"
#include "webview2_api.hpp"

namespace tessivar::win32 {

class WebView2Runtime {
public:
    static Result<WebView2Runtime> find();

    // Starts creating the environment; `handler` is called later, from the
    // message loop, with the outcome.
    HRESULT create_environment(const std::wstring& user_data_folder,
                               wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) const;

    // Which runtime this is, for messages: "<how found>: <path>".
    const std::string& description() const { return description_; }

private:
    WebView2Runtime() = default;

    ModuleHandle module_;
    wv2::CreateEnvironmentWithOptions loader_entry_ = nullptr;
    wv2::CreateEnvironmentInternal runtime_entry_ = nullptr;
    int runtime_kind_ = 0;
    std::string description_;
};

// The engine's own folder for this program: %LOCALAPPDATA%\<identifier>,
// created if missing. Not the runtime's default beside the executable, which
// cannot be written under Program Files.
Result<std::wstring> webview2_user_data_folder(std::string_view identifier);

}  // namespace tessivar::win32
