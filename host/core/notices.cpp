#include "notices.hpp"

#include <cstdio>
#include <vector>

namespace tessivar {
namespace {

std::vector<NoticeSink>& sinks() {
    static std::vector<NoticeSink> added;
    return added;
}

void to_sinks(std::string_view line, bool fatal) {
    for (const NoticeSink sink : sinks()) sink(line, fatal);
}

}  // namespace

void add_notice_sink(NoticeSink sink) { sinks().push_back(sink); }

void notice(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    to_sinks(line, false);
}

void notice_fatal(std::string_view line) { to_sinks(line, true); }

}  // namespace tessivar
