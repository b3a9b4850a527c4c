#pragma once
// Owners for the native handles the Win32 layer holds: each releases its
// handle with the one call that matches how it was obtained.
#include <windows.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace tessivar::win32 {

template <class H, auto release>
struct HandleDeleter {
    using pointer = H;
    void operator()(H handle) const noexcept {
        if (handle) release(handle);
    }
};

template <class H, auto release>
using Handle = std::unique_ptr<std::remove_pointer_t<H>, HandleDeleter<H, release>>;

inline void delete_gdi_object(HGDIOBJ object) { DeleteObject(object); }
inline void destroy_window(HWND window) { DestroyWindow(window); }
inline void destroy_icon(HICON icon) { DestroyIcon(icon); }
inline void destroy_menu(HMENU menu) { DestroyMenu(menu); }
inline void delete_dc(HDC dc) { DeleteDC(dc); }
inline void close_handle(HANDLE handle) { CloseHandle(handle); }

using WindowHandle = Handle<HWND, destroy_window>;
using IconHandle = Handle<HICON, destroy_icon>;
using MenuHandle = Handle<HMENU, destroy_menu>;
using MemoryDc = Handle<HDC, delete_dc>;
using BitmapHandle = Handle<HBITMAP, delete_gdi_object>;
using RegionHandle = Handle<HRGN, delete_gdi_object>;

// CreateFileW's failure value is INVALID_HANDLE_VALUE, not null.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    // Hands the handle over, so that the caller can see CloseHandle fail.
    HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

private:
    HANDLE handle_;
};

// A DC from GetDC, given back to its window with ReleaseDC.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// Keeps an object selected into a DC for one scope, then restores the
// previous one, so the object can be deleted afterwards.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~Selection() {
        if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    bool ok() const { return previous_ && previous_ != HGDI_ERROR; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A system function looked up at run time, for calls that older systems
// (or Wine) do not export.
template <class F>
F system_function(const wchar_t* module, const char* name) {
    HMODULE loaded = GetModuleHandleW(module);
    if (!loaded) loaded = LoadLibraryExW(module, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!loaded) return nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(loaded, name)));
}

}  // namespace tessivar::win32
