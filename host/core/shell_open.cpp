#include "shell_open.hpp"

#include <array>

#include "utf8.hpp"
#include "word_class.hpp"

namespace tessivar {

bool shell_open_allowed(std::string_view address) {
    constexpr std::array<std::string_view, 4> schemes{"mailto:", "tel:", "http://", "https://"};
    for (std::string_view scheme : schemes) {
        if (!address.starts_with(scheme)) continue;
        std::string_view rest = address.substr(scheme.size());
        // \w+ is greedy but may give back characters, so ".+" only needs one
        // character after the first word character.
        const auto first = decode_utf8(rest);
        if (!first || !is_word_character(first->code_point)) continue;
        rest.remove_prefix(first->length);
        const auto next = decode_utf8(rest);
        if (next && next->code_point != U'\n' && next->code_point != U'\r') return true;
    }
    return false;
}

}  // namespace tessivar
