#include "app_folder.hpp"

#include <windows.h>

#include <shlobj.h>

#include "errors.hpp"
#include "text.hpp"

namespace tessivar::win32 {

Result<std::wstring> app_folder(std::string_view identifier) {
    wchar_t* local = nullptr;
    const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local);
    std::wstring folder = SUCCEEDED(found) && local ? local : L"";
    CoTaskMemFree(local);
    if (FAILED(found)) return std::unexpected(hresult_error("SHGetKnownFolderPath(LocalAppData)", found));
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    folder += wide_from_utf8(identifier);
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return std::unexpected(last_error("CreateDirectoryW(" + utf8_lossy(folder) + ")"));
    return folder;
}

}  // namespace tessivar::win32
