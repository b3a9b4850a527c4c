#pragma once
// Creating the WebView2 environment and its controller inside a window. Both
// complete asynchronously through the message loop; this pumps messages until
// both exist or one has failed, so that the caller gets a plain Result.
#include <windows.h>

#include <string>

#include "com.hpp"
#include "result.hpp"
#include "webview2_api.hpp"
#include "webview2_runtime.hpp"

namespace tessivar::win32 {

struct WebView2Parts {
    ComPtr<wv2::ICoreWebView2Environment> environment;
    ComPtr<wv2::ICoreWebView2Controller> controller;
    ComPtr<wv2::ICoreWebView2> web_view;
};

// Needs COM initialised single-threaded on this (the UI) thread.
Result<WebView2Parts> start_webview2(const WebView2Runtime& runtime, const std::wstring& user_data_folder, HWND parent);

}  // namespace tessivar::win32
