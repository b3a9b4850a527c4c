#pragma once
// Waiting on the UI thread without blocking it: messages are dispatched
// while the wait lasts, so that the runtime's callbacks, which arrive through
// the message loop, can end it. A WM_QUIT that comes meanwhile ends the wait
// and is posted again for the real loop.
#include <windows.h>

#include <functional>

namespace tessivar::win32 {

enum class Waited { done, timed_out, quit };

// Dispatches messages until `done` holds or `milliseconds` have passed
// (INFINITE: no deadline).
Waited pump_until(const std::function<bool()>& done, DWORD milliseconds = INFINITE);

// Dispatches messages for `milliseconds`; false if WM_QUIT came first.
bool pump_for(DWORD milliseconds);

}  // namespace tessivar::win32
