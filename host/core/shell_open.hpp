#pragma once
#include <string_view>

namespace tessivar {

// The shell-open pattern ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ : one of
// the four schemes, at least one word character (a letter or digit of any
// script, or "_"), then at least one more character that is not a line break.
// Only the beginning is anchored.
bool shell_open_allowed(std::string_view address);

}  // namespace tessivar
