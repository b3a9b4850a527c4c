#pragma once
// What the core needs from the platform's file system: the temporary
// directory, private file replacement and bounded reads of regular files, in
// the platform's native path form.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "result.hpp"

namespace tessivar {

using NativeString = std::filesystem::path::string_type;
using NativeChar = std::filesystem::path::value_type;

namespace platform {

inline constexpr NativeChar path_separator = std::filesystem::path::preferred_separator;

// The user's temporary directory as the system reports it at this moment.
Result<NativeString> temp_directory();

// Puts `bytes` at `path` as a new file that only the user can read. The bytes
// go to a fresh file beside `path` that is then renamed over it, so whatever
// stood there (a link, a pipe, another user's file) is replaced, never opened
// or written through; when it cannot be replaced (a directory) nothing is
// written and the failure says why.
Result<void> replace_file_privately(const NativeString& path, std::span<const std::byte> bytes);

// Reads the whole of the regular file at `utf8_path` through one open
// descriptor that never blocks on opening, checked after opening: pipes,
// devices and directories are refused, and so is a file larger than
// `size_limit` bytes (also one that grows past it while being read).
Result<std::string> read_regular_file(const std::string& utf8_path, uint64_t size_limit);

// Native path → UTF-8; fails on text that has no UTF-8 form.
Result<std::string> to_utf8(const NativeString& path);

}  // namespace platform
}  // namespace tessivar
