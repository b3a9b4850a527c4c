#include "message_pump.hpp"

namespace tessivar::win32 {

Waited pump_until(const std::function<bool()>& done, DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        MSG message;
        while (!done() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));  // leave it for the real loop
                return Waited::quit;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done()) return Waited::done;
        DWORD left = INFINITE;
        if (milliseconds != INFINITE) {
            const ULONGLONG now = GetTickCount64();
            if (now >= end) return Waited::timed_out;
            left = static_cast<DWORD>(end - now);
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

bool pump_for(DWORD milliseconds) {
    return pump_until([] { return false; }, milliseconds) != Waited::quit;
}

}  // namespace tessivar::win32
