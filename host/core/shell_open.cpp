#include "shell_open.hpp"

#include <array>
#include <cwctype>

namespace tessivar {
namespace {

// Decodes one UTF-8 sequence at `text`; returns its length, 0 when invalid.
size_t decode_utf8(std::string_view text, char32_t& code_point) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || length > text.size()) return 0;
    code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code_point = (code_point << 6) | (byte(i) & 0x3F);
    }
    return length;
}

bool is_word(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    return std::iswalnum(static_cast<wint_t>(c)) != 0;
}

}  // namespace

bool shell_open_allowed(std::string_view address) {
    constexpr std::array<std::string_view, 4> schemes{"mailto:", "tel:", "http://", "https://"};
    for (std::string_view scheme : schemes) {
        if (!address.starts_with(scheme)) continue;
        std::string_view rest = address.substr(scheme.size());
        // \w+ is greedy but may give back characters, so ".+" only needs one
        // character after the first word character.
        char32_t c = 0;
        const size_t first = decode_utf8(rest, c);
        if (first == 0 || !is_word(c)) continue;
        rest.remove_prefix(first);
        const size_t next = rest.empty() ? 0 : decode_utf8(rest, c);
        if (next != 0 && c != U'\n' && c != U'\r') return true;
    }
    return false;
}

}  // namespace tessivar
