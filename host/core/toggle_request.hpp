#pragma once
// `tessivar --toggle`: asks the copy that runs for this user to act as if its
// toggle hotkey was pressed, so that a user whose Ctrl+Alt+A is taken, or
// whose desktop gives no program a global key, binds a key of their own to
// it. The platform decides how the request travels.
#include <string_view>

#include "result.hpp"

namespace tessivar {

// Status of a toggle request that reached no running copy.
inline constexpr int toggle_not_delivered_status = 1;
inline constexpr std::string_view no_running_copy_message = "tessivar: no running copy of Tessivar to toggle";

namespace platform {

// True once a running copy has taken the request, false when none runs.
Result<bool> send_toggle_request();

}  // namespace platform
}  // namespace tessivar
