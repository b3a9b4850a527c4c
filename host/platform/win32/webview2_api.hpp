#pragma once
// The WebView2 COM interfaces this program calls or implements, declared here
// because the SDK header is not ours to ship. Each interface is one line of
// data below: its name, its IID and its methods in vtable order. A method the
// program uses carries its parameters (USED); one it only has to step over is
// a named placeholder of pointer size (SKIP). Lists end at the last slot used.
// tests/sdk checks every name, slot and IID against the SDK's own header.
//
// The interfaces are C-style (a pointer to a table of function pointers), so
// a slot is an offset that the compiler can check, and no C++ class layout
// rule can add or reorder entries.
#include <objidl.h>
#include <windows.h>

#include <cstdint>

namespace tessivar::wv2 {

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", read at compile time.
constexpr GUID iid(const char (&text)[37]) {
    auto nibble = [](char c) -> uint32_t { return c <= '9' ? uint32_t(c - '0') : (c | 0x20) - 'a' + 10u; };
    auto number = [&](int from, int digits) {
        uint32_t value = 0;
        for (int i = 0; i < digits; ++i) value = value << 4 | nibble(text[from + i]);
        return value;
    };
    GUID guid{number(0, 8), uint16_t(number(9, 4)), uint16_t(number(14, 4)), {}};
    const int byte_at[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) guid.Data4[i] = uint8_t(number(byte_at[i], 2));
    return guid;
}

constexpr bool same_iid(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

// Value types of the interfaces, with the SDK's sizes and field order.
struct EventRegistrationToken {
    int64_t value;
};
struct Color {
    BYTE A, R, G, B;
};
enum class WebResourceContext : int32_t { all = 0 };
enum class MoveFocusReason : int32_t { programmatic = 0 };
enum class ProcessFailedKind : int32_t {
    browser_process_exited = 0,
    render_process_exited = 1,
    render_process_unresponsive = 2,
    frame_render_process_exited = 3,
    utility_process_exited = 4,
    sandbox_helper_process_exited = 5,
    gpu_process_exited = 6,
};
enum class BrowserProcessExitKind : int32_t { normal = 0, failed = 1 };

// clang-format off
#define TESSIVAR_WV2_ENVIRONMENT_COMPLETED(USED, SKIP) \
    USED(Invoke, HRESULT result, ICoreWebView2Environment* environment)
#define TESSIVAR_WV2_ENVIRONMENT(USED, SKIP) \
    USED(CreateCoreWebView2Controller, HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) \
    USED(CreateWebResourceResponse, IStream* content, int status, LPCWSTR reason, LPCWSTR headers, \
         ICoreWebView2WebResourceResponse** response) \
    USED(get_BrowserVersionString, LPWSTR* version)
#define TESSIVAR_WV2_ENVIRONMENT5(USED, SKIP) TESSIVAR_WV2_ENVIRONMENT(USED, SKIP) \
    SKIP(add_NewBrowserVersionAvailable) SKIP(remove_NewBrowserVersionAvailable) SKIP(CreateWebResourceRequest) \
    SKIP(CreateCoreWebView2CompositionController) SKIP(CreateCoreWebView2PointerInfo) \
    SKIP(GetAutomationProviderForWindow) \
    USED(add_BrowserProcessExited, ICoreWebView2BrowserProcessExitedEventHandler* handler, \
         EventRegistrationToken* token) \
    USED(remove_BrowserProcessExited, EventRegistrationToken token)
#define TESSIVAR_WV2_BROWSER_PROCESS_EXITED(USED, SKIP) \
    USED(Invoke, ICoreWebView2Environment* sender, ICoreWebView2BrowserProcessExitedEventArgs* args)
#define TESSIVAR_WV2_BROWSER_PROCESS_EXITED_ARGS(USED, SKIP) \
    USED(get_BrowserProcessExitKind, BrowserProcessExitKind* kind)
#define TESSIVAR_WV2_ENVIRONMENT_OPTIONS(USED, SKIP) \
    USED(get_AdditionalBrowserArguments, LPWSTR* value) USED(put_AdditionalBrowserArguments, LPCWSTR value) \
    USED(get_Language, LPWSTR* value) USED(put_Language, LPCWSTR value) \
    USED(get_TargetCompatibleBrowserVersion, LPWSTR* value) USED(put_TargetCompatibleBrowserVersion, LPCWSTR value) \
    USED(get_AllowSingleSignOnUsingOSPrimaryAccount, BOOL* allow) \
    USED(put_AllowSingleSignOnUsingOSPrimaryAccount, BOOL allow)
#define TESSIVAR_WV2_ENVIRONMENT_OPTIONS5(USED, SKIP) \
    USED(get_EnableTrackingPrevention, BOOL* value) USED(put_EnableTrackingPrevention, BOOL value)
#define TESSIVAR_WV2_CONTROLLER_COMPLETED(USED, SKIP) \
    USED(Invoke, HRESULT result, ICoreWebView2Controller* controller)
#define TESSIVAR_WV2_CONTROLLER(USED, SKIP) \
    SKIP(get_IsVisible) USED(put_IsVisible, BOOL visible) SKIP(get_Bounds) USED(put_Bounds, RECT bounds) \
    SKIP(get_ZoomFactor) SKIP(put_ZoomFactor) SKIP(add_ZoomFactorChanged) SKIP(remove_ZoomFactorChanged) \
    SKIP(SetBoundsAndZoomFactor) USED(MoveFocus, MoveFocusReason reason) SKIP(add_MoveFocusRequested) \
    SKIP(remove_MoveFocusRequested) SKIP(add_GotFocus) SKIP(remove_GotFocus) SKIP(add_LostFocus) \
    SKIP(remove_LostFocus) SKIP(add_AcceleratorKeyPressed) SKIP(remove_AcceleratorKeyPressed) \
    SKIP(get_ParentWindow) SKIP(put_ParentWindow) SKIP(NotifyParentWindowPositionChanged) USED(Close) \
    USED(get_CoreWebView2, ICoreWebView2** web_view)
#define TESSIVAR_WV2_CONTROLLER2(USED, SKIP) TESSIVAR_WV2_CONTROLLER(USED, SKIP) \
    SKIP(get_DefaultBackgroundColor) USED(put_DefaultBackgroundColor, Color color)
#define TESSIVAR_WV2_WEB_VIEW(USED, SKIP) \
    USED(get_Settings, ICoreWebView2Settings** settings) SKIP(get_Source) USED(Navigate, LPCWSTR uri) \
    SKIP(NavigateToString) \
    USED(add_NavigationStarting, ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token) \
    SKIP(remove_NavigationStarting) SKIP(add_ContentLoading) SKIP(remove_ContentLoading) SKIP(add_SourceChanged) \
    SKIP(remove_SourceChanged) SKIP(add_HistoryChanged) SKIP(remove_HistoryChanged) SKIP(add_NavigationCompleted) \
    SKIP(remove_NavigationCompleted) SKIP(add_FrameNavigationStarting) SKIP(remove_FrameNavigationStarting) \
    SKIP(add_FrameNavigationCompleted) SKIP(remove_FrameNavigationCompleted) SKIP(add_ScriptDialogOpening) \
    SKIP(remove_ScriptDialogOpening) SKIP(add_PermissionRequested) SKIP(remove_PermissionRequested) \
    USED(add_ProcessFailed, ICoreWebView2ProcessFailedEventHandler* handler, EventRegistrationToken* token) \
    SKIP(remove_ProcessFailed) SKIP(AddScriptToExecuteOnDocumentCreated) SKIP(RemoveScriptToExecuteOnDocumentCreated) \
    SKIP(ExecuteScript) SKIP(CapturePreview) USED(Reload) USED(PostWebMessageAsJson, LPCWSTR json) \
    SKIP(PostWebMessageAsString) \
    USED(add_WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler* handler, EventRegistrationToken* token) \
    SKIP(remove_WebMessageReceived) SKIP(CallDevToolsProtocolMethod) SKIP(get_BrowserProcessId) \
    SKIP(get_CanGoBack) SKIP(get_CanGoForward) SKIP(GoBack) SKIP(GoForward) \
    SKIP(GetDevToolsProtocolEventReceiver) SKIP(Stop) \
    USED(add_NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler* handler, EventRegistrationToken* token) \
    SKIP(remove_NewWindowRequested) SKIP(add_DocumentTitleChanged) SKIP(remove_DocumentTitleChanged) \
    SKIP(get_DocumentTitle) SKIP(AddHostObjectToScript) SKIP(RemoveHostObjectFromScript) SKIP(OpenDevToolsWindow) \
    SKIP(add_ContainsFullScreenElementChanged) SKIP(remove_ContainsFullScreenElementChanged) \
    SKIP(get_ContainsFullScreenElement) \
    USED(add_WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler* handler, \
         EventRegistrationToken* token) \
    SKIP(remove_WebResourceRequested) \
    USED(AddWebResourceRequestedFilter, LPCWSTR uri, WebResourceContext context)
#define TESSIVAR_WV2_SETTINGS(USED, SKIP) \
    SKIP(get_IsScriptEnabled) USED(put_IsScriptEnabled, BOOL on) \
    SKIP(get_IsWebMessageEnabled) USED(put_IsWebMessageEnabled, BOOL on) \
    SKIP(get_AreDefaultScriptDialogsEnabled) USED(put_AreDefaultScriptDialogsEnabled, BOOL on) \
    SKIP(get_IsStatusBarEnabled) USED(put_IsStatusBarEnabled, BOOL on) \
    SKIP(get_AreDevToolsEnabled) USED(put_AreDevToolsEnabled, BOOL on) \
    SKIP(get_AreDefaultContextMenusEnabled) USED(put_AreDefaultContextMenusEnabled, BOOL on) \
    SKIP(get_AreHostObjectsAllowed) USED(put_AreHostObjectsAllowed, BOOL on) \
    SKIP(get_IsZoomControlEnabled) USED(put_IsZoomControlEnabled, BOOL on) \
    SKIP(get_IsBuiltInErrorPageEnabled) USED(put_IsBuiltInErrorPageEnabled, BOOL on)
#define TESSIVAR_WV2_SETTINGS3(USED, SKIP) TESSIVAR_WV2_SETTINGS(USED, SKIP) \
    SKIP(get_UserAgent) SKIP(put_UserAgent) \
    SKIP(get_AreBrowserAcceleratorKeysEnabled) USED(put_AreBrowserAcceleratorKeysEnabled, BOOL on)
#define TESSIVAR_WV2_SETTINGS5(USED, SKIP) TESSIVAR_WV2_SETTINGS3(USED, SKIP) \
    SKIP(get_IsPasswordAutosaveEnabled) SKIP(put_IsPasswordAutosaveEnabled) \
    SKIP(get_IsGeneralAutofillEnabled) SKIP(put_IsGeneralAutofillEnabled) \
    SKIP(get_IsPinchZoomEnabled) USED(put_IsPinchZoomEnabled, BOOL on)
#define TESSIVAR_WV2_SETTINGS6(USED, SKIP) TESSIVAR_WV2_SETTINGS5(USED, SKIP) \
    SKIP(get_IsSwipeNavigationEnabled) USED(put_IsSwipeNavigationEnabled, BOOL on)
#define TESSIVAR_WV2_RESOURCE_REQUESTED(USED, SKIP) \
    USED(Invoke, ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args)
#define TESSIVAR_WV2_RESOURCE_REQUESTED_ARGS(USED, SKIP) \
    USED(get_Request, ICoreWebView2WebResourceRequest** request) SKIP(get_Response) \
    USED(put_Response, ICoreWebView2WebResourceResponse* response)
#define TESSIVAR_WV2_RESOURCE_REQUEST(USED, SKIP) USED(get_Uri, LPWSTR* uri)
#define TESSIVAR_WV2_RESOURCE_RESPONSE(USED, SKIP)
#define TESSIVAR_WV2_MESSAGE_RECEIVED(USED, SKIP) \
    USED(Invoke, ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args)
#define TESSIVAR_WV2_MESSAGE_RECEIVED_ARGS(USED, SKIP) \
    USED(get_Source, LPWSTR* source) USED(get_WebMessageAsJson, LPWSTR* json)
#define TESSIVAR_WV2_NAVIGATION_STARTING(USED, SKIP) \
    USED(Invoke, ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args)
#define TESSIVAR_WV2_NAVIGATION_STARTING_ARGS(USED, SKIP) \
    USED(get_Uri, LPWSTR* uri) SKIP(get_IsUserInitiated) SKIP(get_IsRedirected) SKIP(get_RequestHeaders) \
    SKIP(get_Cancel) USED(put_Cancel, BOOL cancel)
#define TESSIVAR_WV2_PROCESS_FAILED(USED, SKIP) \
    USED(Invoke, ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args)
#define TESSIVAR_WV2_PROCESS_FAILED_ARGS(USED, SKIP) USED(get_ProcessFailedKind, ProcessFailedKind* kind)
#define TESSIVAR_WV2_NEW_WINDOW_REQUESTED(USED, SKIP) \
    USED(Invoke, ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args)
#define TESSIVAR_WV2_NEW_WINDOW_REQUESTED_ARGS(USED, SKIP) \
    SKIP(get_Uri) SKIP(put_NewWindow) SKIP(get_NewWindow) USED(put_Handled, BOOL handled)

// Every interface: X(name, IID, method list).
#define TESSIVAR_WV2_INTERFACES(X) \
    X(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, "4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D", TESSIVAR_WV2_ENVIRONMENT_COMPLETED) \
    X(ICoreWebView2Environment, "B96D755E-0319-4E92-A296-23436F46A1FC", TESSIVAR_WV2_ENVIRONMENT) \
    X(ICoreWebView2Environment5, "319E423D-E0D7-4B8D-9254-AE9475DE9B17", TESSIVAR_WV2_ENVIRONMENT5) \
    X(ICoreWebView2BrowserProcessExitedEventHandler, "FA504257-A216-4911-A860-FE8825712861", TESSIVAR_WV2_BROWSER_PROCESS_EXITED) \
    X(ICoreWebView2BrowserProcessExitedEventArgs, "1F00663F-AF8C-4782-9CDD-DD01C52E34CB", TESSIVAR_WV2_BROWSER_PROCESS_EXITED_ARGS) \
    X(ICoreWebView2EnvironmentOptions, "2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5", TESSIVAR_WV2_ENVIRONMENT_OPTIONS) \
    X(ICoreWebView2EnvironmentOptions5, "0AE35D64-C47F-4464-814E-259C345D1501", TESSIVAR_WV2_ENVIRONMENT_OPTIONS5) \
    X(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, "6C4819F3-C9B7-4260-8127-C9F5BDE7F68C", TESSIVAR_WV2_CONTROLLER_COMPLETED) \
    X(ICoreWebView2Controller, "4D00C0D1-9434-4EB6-8078-8697A560334F", TESSIVAR_WV2_CONTROLLER) \
    X(ICoreWebView2Controller2, "C979903E-D4CA-4228-92EB-47EE3FA96EAB", TESSIVAR_WV2_CONTROLLER2) \
    X(ICoreWebView2, "76ECEACB-0462-4D94-AC83-423A6793775E", TESSIVAR_WV2_WEB_VIEW) \
    X(ICoreWebView2Settings, "E562E4F0-D7FA-43AC-8D71-C05150499F00", TESSIVAR_WV2_SETTINGS) \
    X(ICoreWebView2Settings3, "FDB5AB74-AF33-4854-84F0-0A631DEB5EBA", TESSIVAR_WV2_SETTINGS3) \
    X(ICoreWebView2Settings5, "183E7052-1D03-43A0-AB99-98E043B66B39", TESSIVAR_WV2_SETTINGS5) \
    X(ICoreWebView2Settings6, "11CB3ACD-9BC8-43B8-83BF-F40753714F87", TESSIVAR_WV2_SETTINGS6) \
    X(ICoreWebView2WebResourceRequestedEventHandler, "AB00B74C-15F1-4646-80E8-E76341D25D71", TESSIVAR_WV2_RESOURCE_REQUESTED) \
    X(ICoreWebView2WebResourceRequestedEventArgs, "453E667F-12C7-49D4-BE6D-DDBE7956F57A", TESSIVAR_WV2_RESOURCE_REQUESTED_ARGS) \
    X(ICoreWebView2WebResourceRequest, "97055CD4-512C-4264-8B5F-E3F446CEA6A5", TESSIVAR_WV2_RESOURCE_REQUEST) \
    X(ICoreWebView2WebResourceResponse, "AAFCC94F-FA27-48FD-97DF-830EF75AAEC9", TESSIVAR_WV2_RESOURCE_RESPONSE) \
    X(ICoreWebView2WebMessageReceivedEventHandler, "57213F19-00E6-49FA-8E07-898EA01ECBD2", TESSIVAR_WV2_MESSAGE_RECEIVED) \
    X(ICoreWebView2WebMessageReceivedEventArgs, "0F99A40C-E962-4207-9E92-E3D542EFF849", TESSIVAR_WV2_MESSAGE_RECEIVED_ARGS) \
    X(ICoreWebView2NavigationStartingEventHandler, "9ADBE429-F36D-432B-9DDC-F8881FBD76E3", TESSIVAR_WV2_NAVIGATION_STARTING) \
    X(ICoreWebView2NavigationStartingEventArgs, "5B495469-E119-438A-9B18-7604F25F2E49", TESSIVAR_WV2_NAVIGATION_STARTING_ARGS) \
    X(ICoreWebView2ProcessFailedEventHandler, "79E0AEA4-990B-42D9-AA1D-0FCC2E5BC7F1", TESSIVAR_WV2_PROCESS_FAILED) \
    X(ICoreWebView2ProcessFailedEventArgs, "8155A9A4-1474-4A86-8CAE-151B0FA6B8CA", TESSIVAR_WV2_PROCESS_FAILED_ARGS) \
    X(ICoreWebView2NewWindowRequestedEventHandler, "D4C185FE-C81C-4989-97AF-2D3FA7AB5651", TESSIVAR_WV2_NEW_WINDOW_REQUESTED) \
    X(ICoreWebView2NewWindowRequestedEventArgs, "34ACB11C-FC37-4418-9132-F9C21D1EAFB9", TESSIVAR_WV2_NEW_WINDOW_REQUESTED_ARGS)
// clang-format on

// Each interface's IID by type, for code generic over interfaces.
template <class Interface>
constexpr GUID iid_of{};

#define TESSIVAR_WV2_FORWARD(name, id, methods) struct name;
TESSIVAR_WV2_INTERFACES(TESSIVAR_WV2_FORWARD)
#undef TESSIVAR_WV2_FORWARD

#define TESSIVAR_WV2_USED_ENTRY(method, ...) HRESULT(STDMETHODCALLTYPE* method)(Self * __VA_OPT__(, ) __VA_ARGS__);
#define TESSIVAR_WV2_SKIP_ENTRY(method) void* method;
#define TESSIVAR_WV2_DECLARE(name, id, methods)                            \
    inline constexpr GUID IID_##name = iid(id);                            \
    template <>                                                            \
    constexpr GUID iid_of<name> = IID_##name;                              \
    struct name##Vtbl {                                                    \
        using Self = name;                                                 \
        HRESULT(STDMETHODCALLTYPE* QueryInterface)(Self*, REFIID, void**); \
        ULONG(STDMETHODCALLTYPE* AddRef)(Self*);                           \
        ULONG(STDMETHODCALLTYPE* Release)(Self*);                          \
        methods(TESSIVAR_WV2_USED_ENTRY, TESSIVAR_WV2_SKIP_ENTRY)          \
    };                                                                     \
    struct name {                                                          \
        const name##Vtbl* lpVtbl;                                          \
    };
TESSIVAR_WV2_INTERFACES(TESSIVAR_WV2_DECLARE)
#undef TESSIVAR_WV2_DECLARE
#undef TESSIVAR_WV2_USED_ENTRY
#undef TESSIVAR_WV2_SKIP_ENTRY

// ICoreWebView2_19 extends sixteen generations of ICoreWebView2, and the
// program calls only its own two slots (runtime 1.0.1823.32 and later): the
// inherited ones are stepped over as one block rather than named here.
enum class MemoryUsageTargetLevel : int32_t { normal = 0, low = 1 };
struct ICoreWebView2_19;
inline constexpr GUID IID_ICoreWebView2_19 = iid("6921F954-79B0-437F-A997-C85811897C68");
template <>
constexpr GUID iid_of<ICoreWebView2_19> = IID_ICoreWebView2_19;
struct ICoreWebView2_19Vtbl {
    using Self = ICoreWebView2_19;
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(Self*, REFIID, void**);
    ULONG(STDMETHODCALLTYPE* AddRef)(Self*);
    ULONG(STDMETHODCALLTYPE* Release)(Self*);
    void* inherited[116];  // ICoreWebView2 to ICoreWebView2_18
    HRESULT(STDMETHODCALLTYPE* get_MemoryUsageTargetLevel)(Self*, MemoryUsageTargetLevel* level);
    HRESULT(STDMETHODCALLTYPE* put_MemoryUsageTargetLevel)(Self*, MemoryUsageTargetLevel level);
};
struct ICoreWebView2_19 {
    const ICoreWebView2_19Vtbl* lpVtbl;
};

// The runtime's documented loader export (WebView2Loader.dll), and the
// runtime's own entry point that loaders call (EmbeddedBrowserWebView.dll).
using CreateEnvironmentWithOptions = HRESULT(STDMETHODCALLTYPE*)(
    LPCWSTR browser_folder, LPCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
using CreateEnvironmentInternal = HRESULT(STDMETHODCALLTYPE*)(
    bool check_running_instance, int runtime_kind, LPCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace tessivar::wv2
