#pragma once
// Whether one environment's browser processes have all gone. The runtime
// says so (BrowserProcessExited) only once they have released everything,
// the engine's folder included, and in no fixed order with ProcessFailed: a
// new environment on the same folder waits for this word.
#include <memory>

#include "com.hpp"
#include "result.hpp"
#include "webview2_api.hpp"

namespace tessivar::win32 {

class BrowserExit {
public:
    // Listens from now on; fails on a runtime without the event.
    static Result<std::unique_ptr<BrowserExit>> watch(const ComPtr<wv2::ICoreWebView2Environment>& environment);

    bool happened() const { return *exited_; }

    ~BrowserExit();
    BrowserExit(const BrowserExit&) = delete;
    BrowserExit& operator=(const BrowserExit&) = delete;

private:
    BrowserExit() = default;

    ComPtr<wv2::ICoreWebView2Environment5> environment_;
    wv2::EventRegistrationToken token_{};
    std::shared_ptr<bool> exited_ = std::make_shared<bool>(false);
};

}  // namespace tessivar::win32
