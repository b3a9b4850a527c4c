#pragma once
// The program's own folder, %LOCALAPPDATA%\<identifier>: the web engine's
// data and the log. Not beside the executable, which cannot be written under
// Program Files.
#include <string>
#include <string_view>

#include "result.hpp"

namespace tessivar::win32 {

// Created if missing.
Result<std::wstring> app_folder(std::string_view identifier);

}  // namespace tessivar::win32
