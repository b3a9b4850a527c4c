// Locates the WebView2 runtime and its loader at run time; nothing from its
// SDK is compiled in.
#include "web_view.hpp"

#include <optional>

#include "errors.hpp"
#include "handles.hpp"
#include "text.hpp"

namespace tessivar::win32 {
namespace {

// The Evergreen runtime's client key; its "pv" value is the installed version.
constexpr wchar_t runtime_client[] = L"Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

std::optional<std::wstring> registered_runtime_version() {
    const std::pair<HKEY, std::wstring> places[] = {
        {HKEY_LOCAL_MACHINE, std::wstring(L"SOFTWARE\\WOW6432Node\\") + runtime_client},
        {HKEY_LOCAL_MACHINE, std::wstring(L"SOFTWARE\\") + runtime_client},
        {HKEY_CURRENT_USER, std::wstring(L"Software\\") + runtime_client},
    };
    for (const auto& [root, key] : places) {
        wchar_t version[128] = {};
        DWORD size = sizeof version;
        if (RegGetValueW(root, key.c_str(), L"pv", RRF_RT_REG_SZ, nullptr, version, &size) == ERROR_SUCCESS &&
            version[0] != L'\0' && std::wstring_view(version) != L"0.0.0.0")
            return std::wstring(version);
    }
    return std::nullopt;
}

}  // namespace

Result<std::unique_ptr<WebView>> create_web_view(HWND, const HostConfig&, Bridge&) {
    const auto version = registered_runtime_version();
    if (!version) return fail("the system web view (Microsoft Edge WebView2 Runtime) is not installed");
    const ModuleHandle loader(LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
    if (!loader)
        return fail("the WebView2 Runtime " + utf8_lossy(*version) + " is installed, but its loader is missing: " +
                    last_error("LoadLibraryExW(WebView2Loader.dll)").description);
    return fail("the WebView2 Runtime " + utf8_lossy(*version) + " is installed, but hosting it is not built in");
}

}  // namespace tessivar::win32
