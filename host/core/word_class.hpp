#pragma once
// Word characters as regular expressions mean them by \w: a letter or digit
// of any script, or "_". Judged from a built-in Unicode table, never from the
// process locale, so the answer is the same on every system.
#include <array>
#include <cstdint>

namespace tessivar {

bool is_word_character(char32_t c);

namespace detail {
struct CodePointRange {
    char32_t first;
    char32_t last;
};
// Letters (L*) and decimal digits (Nd) above ASCII, ascending; generated.
extern const std::array<CodePointRange, 689> word_ranges;
}  // namespace detail

}  // namespace tessivar
