#pragma once
// What the program says about itself while it runs: one line on stderr each,
// and, where the platform keeps a log (Windows, whose GUI programs have no
// stderr anyone sees), the same line there.
#include <string_view>

namespace tessivar {

// A place notices go besides stderr; `fatal` marks the last one before the
// process ends. Each sink added hears every later notice.
using NoticeSink = void (*)(std::string_view line, bool fatal) noexcept;
void add_notice_sink(NoticeSink sink);

// One line on stderr, then to the sinks.
void notice(std::string_view line);

// To the sinks only, as the last line of a fatal ending (which wrote stderr itself).
void notice_fatal(std::string_view line);

}  // namespace tessivar
