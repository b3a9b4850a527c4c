#pragma once
// What the core needs from the platform's file system: the temporary
// directory and plain writes, in the platform's native path form.
#include <filesystem>
#include <span>
#include <string>

#include "result.hpp"

namespace tessivar {

using NativeString = std::filesystem::path::string_type;
using NativeChar = std::filesystem::path::value_type;

namespace platform {

inline constexpr NativeChar path_separator = std::filesystem::path::preferred_separator;

// The temporary directory the system reports at this moment.
Result<NativeString> temp_directory();

// Creates or truncates `path`, writes every byte in place and closes it.
Result<void> write_file(const NativeString& path, std::span<const std::byte> bytes);

// Native path → UTF-8; fails on text that has no UTF-8 form.
Result<std::string> to_utf8(const NativeString& path);

}  // namespace platform
}  // namespace tessivar
