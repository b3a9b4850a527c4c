#pragma once
// The host's one UTF-8 decoder. Strict (RFC 3629): overlong forms, surrogates,
// code points above U+10FFFF, stray continuation bytes and sequences cut short
// are all refused, whoever asks.
#include <cstddef>
#include <optional>
#include <string_view>

namespace tessivar {

struct DecodedChar {
    char32_t code_point;
    std::size_t length;  // bytes, 1 to 4
};

// The character at the start of `text`; nothing when `text` is empty or does
// not start with a well-formed sequence.
std::optional<DecodedChar> decode_utf8(std::string_view text);

// True when all of `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

}  // namespace tessivar
