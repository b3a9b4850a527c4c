#pragma once
// `tessivar --toggle`: asks the copy that runs for this user to act as if its
// toggle hotkey was pressed, so that a user whose Ctrl+Alt+A is taken, or
// whose desktop gives no program a global key, binds a key of their own to
// it. The platform decides how the request travels.
#include <string_view>

#include "result.hpp"

namespace tessivar {

// Status of a toggle request that reached no running copy, or one whose page
// has not registered its hotkey yet.
inline constexpr int toggle_not_delivered_status = 1;
inline constexpr std::string_view no_running_copy_message = "tessivar: no running copy of Tessivar to toggle";
inline constexpr std::string_view not_ready_message =
    "tessivar: the running copy is still starting and cannot show its lens yet; try again in a moment";

enum class ToggleDelivery {
    taken,            // the running copy acted on it
    no_running_copy,  // none runs for this user
    not_ready,        // one runs, but its page has not registered the hotkey yet
};

namespace platform {

Result<ToggleDelivery> send_toggle_request();

}  // namespace platform
}  // namespace tessivar
