// libFuzzer target over the decoders of arbitrary bytes: media sniffing of a
// served file, Brotli decompression of a packed asset, and the UTF-8 decoder.
// None may crash or read out of bounds; each answer is one it documents.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "brotli_stream.hpp"
#include "media_sniff.hpp"
#include "utf8.hpp"

using namespace tessivar;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

constexpr std::string_view media_types[] = {
    "image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp", "image/svg+xml", "application/octet-stream"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string_view type = media_type_of_contents(bytes);
    bool known = false;
    for (std::string_view candidate : media_types) known = known || candidate == type;
    check(known);

    // Decompressing twice gives the same answer: the decoder keeps no state.
    const auto first = brotli_decompress(std::span(data, size));
    const auto second = brotli_decompress(std::span(data, size));
    check(first == second);

    size_t decoded = 0;
    for (std::string_view rest = bytes; !rest.empty();) {
        const auto c = decode_utf8(rest);
        if (!c) break;
        check(c->length >= 1 && c->length <= 4 && c->code_point <= 0x10FFFF);
        check(c->code_point < 0xD800 || c->code_point > 0xDFFF);
        rest.remove_prefix(c->length);
        decoded += c->length;
    }
    check(is_valid_utf8(bytes) == (decoded == size));
    return 0;
}
