#pragma once
// The options the program gives the runtime when it creates the environment:
// the browser's additional command-line switches (the program's own, then a
// user's WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS), nothing else changed.
#include <string>

#include "com.hpp"
#include "webview2_api.hpp"

namespace tessivar::win32 {

// The switches: the program's, then the user's variable when it is set.
std::wstring browser_arguments();

// A new options object holding `arguments`; the runtime reads it during the
// creation call and may keep it by reference count.
ComPtr<wv2::ICoreWebView2EnvironmentOptions> make_environment_options(std::wstring arguments);

}  // namespace tessivar::win32
