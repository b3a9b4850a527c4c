#include "notices.hpp"

#include <cstdio>

namespace tessivar {
namespace {

NoticeSink sink = nullptr;

}  // namespace

void on_notice(NoticeSink new_sink) { sink = new_sink; }

void notice(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    if (sink) sink(line, false);
}

void notice_fatal(std::string_view line) {
    if (sink) sink(line, true);
}

}  // namespace tessivar
