#include "webview2_options.hpp"

#include <atomic>
#include <cwchar>
#include <optional>

#include "text.hpp"
#include "win32_config.hpp"

namespace tessivar::win32 {
namespace {

constexpr wchar_t user_arguments_variable[] = L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS";

using Options = wv2::ICoreWebView2EnvironmentOptions;
using Options5 = wv2::ICoreWebView2EnvironmentOptions5;
// A string option: unset is null, as Microsoft's own options object gives it.
using Text = std::optional<std::wstring>;

// Out-strings belong to the caller, who frees them with CoTaskMemFree.
HRESULT copy_out(const Text& text, LPWSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!text) return S_OK;
    const size_t bytes = (text->size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*out) return E_OUTOFMEMORY;
    std::wmemcpy(*out, text->c_str(), text->size() + 1);
    return S_OK;
}

Text copy_in(LPCWSTR value) { return value ? Text(value) : std::nullopt; }

class EnvironmentOptions {
public:
    explicit EnvironmentOptions(std::wstring arguments) : arguments_(std::move(arguments)) {}
    Options* com() { return &part_.com; }

private:
    template <class Interface>
    using Part = Implemented<Interface, EnvironmentOptions>;
    static_assert(std::is_standard_layout_v<Part<Options>> && std::is_standard_layout_v<Part<Options5>>);
    template <class Interface>
    static EnvironmentOptions* from(Interface* self) {
        return Part<Interface>::owner_of(self);
    }

    // One object behind both interfaces: the first is its identity.
    HRESULT answer(REFIID id, void** out) {
        if (!out) return E_POINTER;
        void* found = nullptr;
        if (IsEqualGUID(id, wv2::IID_ICoreWebView2EnvironmentOptions) || IsEqualGUID(id, detail::iunknown_id))
            found = &part_.com;
        else if (IsEqualGUID(id, wv2::IID_ICoreWebView2EnvironmentOptions5))
            found = &part5_.com;
        *out = found;
        if (!found) return E_NOINTERFACE;
        ++references_;
        return S_OK;
    }
    template <class Interface>
    static HRESULT STDMETHODCALLTYPE query(Interface* self, REFIID id, void** out) {
        return from(self)->answer(id, out);
    }
    template <class Interface>
    static ULONG STDMETHODCALLTYPE add_ref(Interface* self) {
        return ++from(self)->references_;
    }
    template <class Interface>
    static ULONG STDMETHODCALLTYPE release(Interface* self) {
        EnvironmentOptions* owner = from(self);
        const ULONG left = --owner->references_;
        if (left == 0) delete owner;
        return left;
    }
    static HRESULT STDMETHODCALLTYPE get_arguments(Options* self, LPWSTR* out) {
        return copy_out(from(self)->arguments_, out);
    }
    static HRESULT STDMETHODCALLTYPE put_arguments(Options* self, LPCWSTR value) {
        from(self)->arguments_ = copy_in(value);
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE get_language(Options* self, LPWSTR* out) {
        return copy_out(from(self)->language_, out);
    }
    static HRESULT STDMETHODCALLTYPE put_language(Options* self, LPCWSTR value) {
        from(self)->language_ = copy_in(value);
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE get_target(Options* self, LPWSTR* out) {
        return copy_out(from(self)->target_, out);
    }
    static HRESULT STDMETHODCALLTYPE put_target(Options* self, LPCWSTR value) {
        from(self)->target_ = copy_in(value);
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE get_single_sign_on(Options* self, BOOL* allow) {
        if (!allow) return E_POINTER;
        *allow = from(self)->single_sign_on_;
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE put_single_sign_on(Options* self, BOOL allow) {
        from(self)->single_sign_on_ = allow;
        return S_OK;
    }

    static HRESULT STDMETHODCALLTYPE get_tracking_prevention(Options5* self, BOOL* on) {
        if (!on) return E_POINTER;
        *on = from(self)->tracking_prevention_;
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE put_tracking_prevention(Options5* self, BOOL on) {
        from(self)->tracking_prevention_ = on;
        return S_OK;
    }

    static constexpr wv2::ICoreWebView2EnvironmentOptionsVtbl table{
        query<Options>, add_ref<Options>, release<Options>, get_arguments,      put_arguments,     get_language,
        put_language,   get_target,       put_target,       get_single_sign_on, put_single_sign_on};
    static constexpr wv2::ICoreWebView2EnvironmentOptions5Vtbl table5{
        query<Options5>, add_ref<Options5>, release<Options5>, get_tracking_prevention, put_tracking_prevention};
    Part<Options> part_{{&table}, this};
    Part<Options5> part5_{{&table5}, this};
    std::atomic<ULONG> references_{1};
    Text arguments_;
    Text language_;  // the system's
    // The oldest runtime that has every interface the glue relies on.
    Text target_ = wide_from_utf8(webview2_oldest_runtime);
    BOOL single_sign_on_ = FALSE;
    // The page shows only its own content: there is no tracker to stop, and
    // without the feature the runtime skips the code that looks for them.
    BOOL tracking_prevention_ = FALSE;
};

}  // namespace

std::wstring browser_arguments(UserArguments user) {
    std::wstring arguments = wide_from_utf8(chromium_browser_arguments);
    if (user == UserArguments::added_by_the_runtime) return arguments;
    const DWORD size = GetEnvironmentVariableW(user_arguments_variable, nullptr, 0);
    if (size > 1) {
        std::wstring user(size, L'\0');
        user.resize(GetEnvironmentVariableW(user_arguments_variable, user.data(), size));
        arguments += L' ' + user;
    }
    return arguments;
}

ComPtr<wv2::ICoreWebView2EnvironmentOptions> make_environment_options(std::wstring arguments) {
    return ComPtr<wv2::ICoreWebView2EnvironmentOptions>((new EnvironmentOptions(std::move(arguments)))->com());
}

}  // namespace tessivar::win32
