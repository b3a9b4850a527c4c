// One copy per session: a named mutex in the session's own namespace. The
// system drops it when the process ends, however it ends.
#include <windows.h>

#include <string>

#include "errors.hpp"
#include "handles.hpp"
#include "product.hpp"
#include "single_instance.hpp"

namespace tessivar {

struct InstanceClaim::Native {
    win32::Handle<HANDLE, win32::close_handle> mutex;
};

InstanceClaim::InstanceClaim(std::unique_ptr<Native> native) : native_(std::move(native)) {}
InstanceClaim::InstanceClaim(InstanceClaim&&) noexcept = default;
InstanceClaim& InstanceClaim::operator=(InstanceClaim&&) noexcept = default;
InstanceClaim::~InstanceClaim() = default;

namespace platform {

Result<std::optional<InstanceClaim>> claim_single_instance() {
    // The identifier is ASCII, so widening it byte by byte is exact.
    std::wstring name = L"Local\\";
    for (const char c : application_id) name += static_cast<wchar_t>(c);

    auto native = std::make_unique<InstanceClaim::Native>();
    native->mutex.reset(CreateMutexW(nullptr, FALSE, name.c_str()));
    const DWORD created = GetLastError();
    if (!native->mutex) return std::unexpected(win32::system_error("CreateMutexW", created));
    if (created == ERROR_ALREADY_EXISTS) return std::optional<InstanceClaim>();
    return std::optional<InstanceClaim>(InstanceClaim(std::move(native)));
}

}  // namespace platform
}  // namespace tessivar
