#pragma once
// The system web view inside the lens window. Creating it is one step of its
// own: it finds the runtime first and fails with a description naming what
// is missing.
#include <windows.h>

#include <memory>
#include <string>

#include "bridge.hpp"
#include "host_config.hpp"
#include "result.hpp"

namespace tessivar::win32 {

class WebView {
public:
    virtual ~WebView() = default;
    // Runs script text in the page.
    virtual void run_script(const std::string& script) = 0;
};

// Creates the web view as a child of `window`, loading the page entry; page
// requests go to `bridge`.
Result<std::unique_ptr<WebView>> create_web_view(HWND window, const HostConfig& config, Bridge& bridge);

}  // namespace tessivar::win32
