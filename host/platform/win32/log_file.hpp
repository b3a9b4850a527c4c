#pragma once
// The program's log on Windows, %LOCALAPPDATA%\<identifier>\tessivar.log. A
// GUI program started from the Start menu or at sign-in has no stderr anyone
// reads: this file is where a failure on a user's machine can be read
// afterwards. It is capped; when full it becomes tessivar.old.log (the one
// older generation kept) and a new one starts.
#include <string_view>

namespace tessivar::win32 {

// Opens the log and writes the start line (program version, Windows build).
// Without a log (no folder, a link planted at its place) the program runs on.
void open_log(std::string_view identifier);

// One line, the time in front.
void log_line(std::string_view line);

// Every notice and fatal ending goes to the log too; a fatal one is also shown
// in a message box when stderr leads nowhere (not a console, file or pipe).
void report_to_log_and_user();

}  // namespace tessivar::win32
