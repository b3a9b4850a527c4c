#pragma once
// Small questions to the session bus.
#include <string>

namespace tessivar::gio {

// Whether some process owns `name` on the session bus; false when there is
// no session bus to ask.
bool name_has_owner(const std::string& name);

}  // namespace tessivar::gio
