#include "word_class.hpp"

#include <algorithm>

namespace tessivar {

bool is_word_character(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    const auto after = std::ranges::upper_bound(detail::word_ranges, c, {}, &detail::CodePointRange::first);
    return after != detail::word_ranges.begin() && c <= std::prev(after)->last;
}

}  // namespace tessivar
