// Compiled, never run: every slot, IID and value type of the program's own
// WebView2 declarations against the SDK's header, read in its C form (which
// spells each vtable out as a struct). check_webview2_layout.py drives it.
#define CINTERFACE
#define COBJMACROS
#include <WebView2.h>

#include <cstddef>

#include "webview2_api.hpp"
#include "webview2_sdk_iids.hpp"  // generated: sdk_iid::<name>, as the SDK spells it

namespace wv2 = tessivar::wv2;

#define CHECK_SLOT(method, ...) static_assert(offsetof(Ours, method) == offsetof(Theirs, method), "slot of " #method);
#define CHECK_SKIPPED_SLOT(method) CHECK_SLOT(method)
#define CHECK_INTERFACE(name, id, methods)                                                                \
    namespace check_##name {                                                                              \
        using Ours = wv2::name##Vtbl;                                                                     \
        using Theirs = ::name##Vtbl;                                                                      \
        CHECK_SLOT(QueryInterface)                                                                        \
        CHECK_SLOT(AddRef)                                                                                \
        CHECK_SLOT(Release)                                                                               \
        methods(CHECK_SLOT, CHECK_SKIPPED_SLOT) static_assert(sizeof(Ours) <= sizeof(Theirs),             \
                                                              #name " declares more slots than the SDK"); \
        static_assert(wv2::same_iid(wv2::IID_##name, wv2::iid(sdk_iid::name)), "IID of " #name);          \
    }
TESSIVAR_WV2_INTERFACES(CHECK_INTERFACE)

// Declared by hand: its own two slots after the inherited block.
namespace check_ICoreWebView2_19 {
using Ours = wv2::ICoreWebView2_19Vtbl;
using Theirs = ::ICoreWebView2_19Vtbl;
CHECK_SLOT(QueryInterface)
CHECK_SLOT(Release)
CHECK_SLOT(get_MemoryUsageTargetLevel)
CHECK_SLOT(put_MemoryUsageTargetLevel)
static_assert(sizeof(Ours) <= sizeof(Theirs), "ICoreWebView2_19 declares more slots than the SDK");
static_assert(wv2::same_iid(wv2::IID_ICoreWebView2_19, wv2::iid(sdk_iid::ICoreWebView2_19)), "IID of ICoreWebView2_19");
}  // namespace check_ICoreWebView2_19

// The runtime calls every slot of the handlers the program implements.
#define CHECK_COMPLETE(name) static_assert(sizeof(wv2::name##Vtbl) == sizeof(::name##Vtbl), #name " is incomplete");
CHECK_COMPLETE(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler)
CHECK_COMPLETE(ICoreWebView2EnvironmentOptions)
CHECK_COMPLETE(ICoreWebView2EnvironmentOptions5)
CHECK_COMPLETE(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler)
CHECK_COMPLETE(ICoreWebView2WebResourceRequestedEventHandler)
CHECK_COMPLETE(ICoreWebView2WebMessageReceivedEventHandler)
CHECK_COMPLETE(ICoreWebView2NavigationStartingEventHandler)
CHECK_COMPLETE(ICoreWebView2ProcessFailedEventHandler)
CHECK_COMPLETE(ICoreWebView2NewWindowRequestedEventHandler)
CHECK_COMPLETE(ICoreWebView2BrowserProcessExitedEventHandler)

// Value types pass by value through the slots: same size, same field order.
static_assert(sizeof(wv2::EventRegistrationToken) == sizeof(::EventRegistrationToken));
static_assert(sizeof(wv2::Color) == sizeof(::COREWEBVIEW2_COLOR));
static_assert(offsetof(wv2::Color, A) == offsetof(::COREWEBVIEW2_COLOR, A));
static_assert(offsetof(wv2::Color, R) == offsetof(::COREWEBVIEW2_COLOR, R));
static_assert(offsetof(wv2::Color, G) == offsetof(::COREWEBVIEW2_COLOR, G));
static_assert(offsetof(wv2::Color, B) == offsetof(::COREWEBVIEW2_COLOR, B));
static_assert(sizeof(wv2::WebResourceContext) == sizeof(::COREWEBVIEW2_WEB_RESOURCE_CONTEXT));
static_assert(sizeof(wv2::BrowserProcessExitKind) == sizeof(::COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND));
static_assert(int(wv2::BrowserProcessExitKind::failed) == COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED);
static_assert(int(wv2::WebResourceContext::all) == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
static_assert(sizeof(wv2::MoveFocusReason) == sizeof(::COREWEBVIEW2_MOVE_FOCUS_REASON));
static_assert(int(wv2::MoveFocusReason::programmatic) == COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
static_assert(sizeof(wv2::MemoryUsageTargetLevel) == sizeof(::COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL));
static_assert(int(wv2::MemoryUsageTargetLevel::normal) == COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_NORMAL);
static_assert(int(wv2::MemoryUsageTargetLevel::low) == COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_LOW);
static_assert(sizeof(wv2::ProcessFailedKind) == sizeof(::COREWEBVIEW2_PROCESS_FAILED_KIND));
static_assert(int(wv2::ProcessFailedKind::browser_process_exited) ==
              COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
static_assert(int(wv2::ProcessFailedKind::render_process_exited) ==
              COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
static_assert(int(wv2::ProcessFailedKind::render_process_unresponsive) ==
              COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
static_assert(int(wv2::ProcessFailedKind::frame_render_process_exited) ==
              COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED);
static_assert(int(wv2::ProcessFailedKind::utility_process_exited) ==
              COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED);
static_assert(int(wv2::ProcessFailedKind::sandbox_helper_process_exited) ==
              COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED);
static_assert(int(wv2::ProcessFailedKind::gpu_process_exited) == COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED);

#ifdef TESSIVAR_EXPECT_FAILURE
// The driver compiles this once more to prove the checks can fail.
static_assert(offsetof(wv2::ICoreWebView2ControllerVtbl, put_Bounds) ==
              offsetof(::ICoreWebView2ControllerVtbl, get_Bounds));
#endif
