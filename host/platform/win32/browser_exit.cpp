#include "browser_exit.hpp"

#include <string>

#include "errors.hpp"
#include "log_file.hpp"

namespace tessivar::win32 {

Result<std::unique_ptr<BrowserExit>> BrowserExit::watch(const ComPtr<wv2::ICoreWebView2Environment>& environment) {
    std::unique_ptr<BrowserExit> exit(new BrowserExit());
    exit->environment_ = environment.query<wv2::ICoreWebView2Environment5>();
    if (!exit->environment_) return fail("the WebView2 Runtime is too old: it does not report its browser's exit");
    // The handler shares the flag, not the watch: the runtime may let go of it later.
    auto handler = make_callback<wv2::ICoreWebView2BrowserProcessExitedEventHandler>(
        [exited = exit->exited_](wv2::ICoreWebView2Environment*,
                                 wv2::ICoreWebView2BrowserProcessExitedEventArgs* args) {
            auto kind = wv2::BrowserProcessExitKind::failed;
            const HRESULT got = args->lpVtbl->get_BrowserProcessExitKind(args, &kind);
            *exited = true;
            log_line(std::string("the web view's browser processes have exited") +
                     (SUCCEEDED(got) && kind == wv2::BrowserProcessExitKind::normal ? "" : " after a failure") +
                     ", and released the engine's folder");
            return S_OK;
        });
    const HRESULT added =
        exit->environment_->add_BrowserProcessExited(exit->environment_.get(), handler.get(), &exit->token_);
    if (FAILED(added)) {
        exit->environment_.reset();  // nothing to remove
        return std::unexpected(hresult_error("add_BrowserProcessExited", added));
    }
    return exit;
}

BrowserExit::~BrowserExit() {
    if (!environment_) return;
    const HRESULT removed = environment_->remove_BrowserProcessExited(environment_.get(), token_);
    if (FAILED(removed)) log_line(hresult_error("remove_BrowserProcessExited", removed).description);
}

}  // namespace tessivar::win32
