#pragma once
// The size a file had when it was opened is only a first guess: it may shrink
// or grow while it is read. Shared by the platforms' bounded reads.
#include <array>
#include <cstdint>
#include <string>

#include "result.hpp"

namespace tessivar {

// Reads a file that measured `expected_size` bytes when it was opened.
// `read_up_to(out, size)` gives Result<size_t>: up to `size` bytes read into
// `out`, fewer only at the end of the file. A file that shrank is returned as
// it is; one that grew is read on, but never past `size_limit`.
template <class ReadUpTo>
Result<std::string> read_whole_file(ReadUpTo&& read_up_to, uint64_t expected_size, uint64_t size_limit,
                                    const std::string& path) {
    if (expected_size > size_limit) return fail(path + " is over the size limit");
    std::string bytes(static_cast<size_t>(expected_size), '\0');
    const size_t filled = TRY(read_up_to(bytes.data(), bytes.size()));
    bytes.resize(filled);
    if (filled < expected_size) return bytes;

    std::array<char, 64 * 1024> chunk{};
    for (;;) {
        const size_t more = TRY(read_up_to(chunk.data(), chunk.size()));
        if (more == 0) return bytes;
        if (bytes.size() + more > size_limit) return fail(path + " is over the size limit");
        bytes.append(chunk.data(), more);
    }
}

}  // namespace tessivar
