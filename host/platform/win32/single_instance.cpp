// One copy per session: a named mutex in the session's own namespace. The
// system drops it when the process ends, however it ends.
#include <windows.h>

#include <string>

#include "errors.hpp"
#include "handles.hpp"
#include "product.hpp"
#include "single_instance.hpp"

namespace tessivar {
namespace {

struct NamedMutex final : InstanceClaim {
    win32::Handle<HANDLE, win32::close_handle> handle;
};

}  // namespace

namespace platform {

Result<std::unique_ptr<InstanceClaim>> claim_single_instance() {
    // The identifier is ASCII, so widening it byte by byte is exact.
    std::wstring name = L"Local\\";
    for (const char c : application_id) name += static_cast<wchar_t>(c);

    auto mutex = std::make_unique<NamedMutex>();
    mutex->handle.reset(CreateMutexW(nullptr, FALSE, name.c_str()));
    const DWORD created = GetLastError();
    if (!mutex->handle) return std::unexpected(win32::system_error("CreateMutexW", created));
    if (created == ERROR_ALREADY_EXISTS) return nullptr;
    return mutex;
}

}  // namespace platform
}  // namespace tessivar
