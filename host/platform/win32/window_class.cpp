#include "window_class.hpp"

#include <string>

#include "errors.hpp"

namespace tessivar::win32 {

Result<void> register_window_class(const WNDCLASSEXW& window_class, std::string_view what) {
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return std::unexpected(last_error("RegisterClassExW(" + std::string(what) + ")"));
    return {};
}

void* window_owner_pointer(HWND window, UINT message, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    return reinterpret_cast<void*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace tessivar::win32
