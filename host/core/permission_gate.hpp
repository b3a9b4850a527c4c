#pragma once
#include <string_view>

namespace tessivar {

// The shell services the page may call: exactly the service table's entries.
// Everything else, including operations of groups not listed, is refused.
bool service_permitted(std::string_view group, std::string_view op);

}  // namespace tessivar
