#include "webview2_runtime.hpp"

#include <shlwapi.h>

#include <optional>
#include <vector>

#include "errors.hpp"
#include "text.hpp"
#include "webview2_version.hpp"
#include "win32_config.hpp"

namespace tessivar::win32 {
namespace {

constexpr wchar_t loader_file[] = L"WebView2Loader.dll";
constexpr char loader_export[] = "CreateCoreWebView2EnvironmentWithOptions";
// Inside a runtime's version folder; its sibling DLLs resolve from there.
constexpr wchar_t runtime_dll[] = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";
constexpr char runtime_export[] = "CreateWebViewEnvironmentWithOptionsInternal";
constexpr wchar_t fixed_runtime_variable[] = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
// The stable channel's EdgeUpdate client; its EBWebView value is the folder
// of the installed version. EdgeUpdate writes it in the 32-bit registry view.
constexpr wchar_t client_state_key[] =
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t client_state_value[] = L"EBWebView";
// What the runtime expects from a loader: look for a running browser process
// to share, and whether the runtime is installed or a fixed version.
constexpr bool check_running_instance = true;
constexpr int installed_runtime = 0;
constexpr int fixed_runtime = 1;

std::wstring join(std::wstring folder, std::wstring_view name) {
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return folder + std::wstring(name);
}

std::wstring program_folder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/"));
}

bool is_file(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::wstring> environment_variable(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    if (value.empty()) return std::nullopt;
    return value;
}

std::optional<std::wstring> registered_folder(HKEY root) {
    DWORD size = 0;
    const DWORD flags = RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY;
    if (RegGetValueW(root, client_state_key, client_state_value, flags, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring folder(size / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(root, client_state_key, client_state_value, flags, nullptr, folder.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    folder.resize(wcsnlen(folder.c_str(), folder.size()));
    if (folder.empty()) return std::nullopt;
    return folder;
}

// A version folder is named for its version (...\Application\120.0.2210.91).
std::string folder_name(const std::wstring& folder) {
    const size_t end = folder.find_last_not_of(L"\\/");
    if (end == std::wstring::npos) return {};
    const size_t separator = folder.find_last_of(L"\\/", end);
    const size_t first = separator == std::wstring::npos ? 0 : separator + 1;
    return utf8_lossy(folder.substr(first, end + 1 - first));
}

template <class F>
F exported(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Loaded for good: never given to FreeLibrary (see the header).
Result<HMODULE> load_for_good(const std::wstring& path) {
    const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return std::unexpected(last_error("LoadLibraryExW(" + utf8_lossy(path) + ")"));
    return module;
}

}  // namespace

Result<WebView2Runtime> WebView2Runtime::find() {
    WebView2Runtime runtime;
    const std::wstring beside_program = join(program_folder(), loader_file);
    if (is_file(beside_program)) {
        const HMODULE module = TRY(load_for_good(beside_program));
        runtime.loader_entry_ = exported<wv2::CreateEnvironmentWithOptions>(module, loader_export);
        if (!runtime.loader_entry_) return fail(utf8_lossy(beside_program) + " does not export " + loader_export);
        runtime.description_ = "the WebView2 loader beside the program: " + utf8_lossy(beside_program);
        return runtime;
    }

    std::wstring dll;
    std::wstring version_folder;
    if (auto folder = environment_variable(fixed_runtime_variable)) {
        // A relative folder is taken from the program's, as Microsoft's loader does.
        if (PathIsRelativeW(folder->c_str())) folder = join(program_folder(), *folder);
        dll = join(*folder, runtime_dll);
        if (!is_file(dll))
            return fail("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER names " + utf8_lossy(*folder) + ", which holds no " +
                        utf8_lossy(runtime_dll));
        version_folder = *folder;
        runtime.runtime_kind_ = fixed_runtime;
        runtime.description_ = "the fixed-version WebView2 runtime: " + utf8_lossy(dll);
    } else {
        std::vector<std::wstring> without_dll;
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            const auto folder = registered_folder(root);
            if (!folder) continue;
            if (is_file(join(*folder, runtime_dll))) {
                dll = join(*folder, runtime_dll);
                version_folder = *folder;
                break;
            }
            without_dll.push_back(*folder);
        }
        if (dll.empty() && without_dll.empty())
            return fail(
                "the Microsoft Edge WebView2 Runtime is not installed (no EBWebView folder registered by "
                "EdgeUpdate, and WEBVIEW2_BROWSER_EXECUTABLE_FOLDER is not set); install it from " +
                std::string(webview2_download_page));
        if (dll.empty())
            return fail("the WebView2 Runtime registered at " + utf8_lossy(without_dll.front()) + " has no " +
                        utf8_lossy(runtime_dll));
        runtime.runtime_kind_ = installed_runtime;
        runtime.description_ = "the installed WebView2 Runtime: " + utf8_lossy(dll);
    }

    // Never loaded when too old: an old runtime started without the loader may crash.
    TRY(check_runtime_version(folder_name(version_folder)));
    const HMODULE module = TRY(load_for_good(dll));
    runtime.runtime_entry_ = exported<wv2::CreateEnvironmentInternal>(module, runtime_export);
    if (!runtime.runtime_entry_) return fail(utf8_lossy(dll) + " does not export " + runtime_export);
    return runtime;
}

HRESULT WebView2Runtime::create_environment(
    const std::wstring& user_data_folder, wv2::ICoreWebView2EnvironmentOptions* options,
    wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) const {
    if (loader_entry_) return loader_entry_(nullptr, user_data_folder.c_str(), options, handler);
    return runtime_entry_(check_running_instance, runtime_kind_, user_data_folder.c_str(), options, handler);
}

}  // namespace tessivar::win32
