#pragma once
#include <string_view>

namespace tessivar {

// The fixed set of shell services the page may call; everything else,
// including operations of groups not listed, is refused.
bool service_permitted(std::string_view group, std::string_view op);

}  // namespace tessivar
