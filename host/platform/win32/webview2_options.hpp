#pragma once
// The options the program gives the runtime when it creates the environment:
// the browser's additional command-line switches (the program's own, then a
// user's WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS, once) and the oldest runtime
// the program works with; the language is left unset (null); tracking
// prevention is off.
#include <string>

#include "com.hpp"
#include "webview2_api.hpp"

namespace tessivar::win32 {

// Who appends WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS to the options' switches:
// Microsoft's loader does it itself; the runtime's own entry point does not.
enum class UserArguments { added_here, added_by_the_runtime };

// The switches: the program's, then (when added here) the user's variable
// when it is set.
std::wstring browser_arguments(UserArguments user);

// A new options object holding `arguments`; the runtime reads it during the
// creation call and may keep it by reference count.
ComPtr<wv2::ICoreWebView2EnvironmentOptions> make_environment_options(std::wstring arguments);

}  // namespace tessivar::win32
