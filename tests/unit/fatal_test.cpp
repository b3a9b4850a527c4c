// Fatal endings: one line on stderr, the registered clean-up, status 101.
#include <gtest/gtest.h>

#include <cstdio>

#include "fatal.hpp"

namespace tessivar {
namespace {

void say_cleaned() noexcept { std::fputs("cleaned up\n", stderr); }

TEST(FatalDeathTest, WritesTheMessageThenCleansUpAndEndsWith101) {
    EXPECT_EXIT(
        {
            on_fatal(say_cleaned);
            fatal("Couldn't capture display.: gone");
        },
        testing::ExitedWithCode(101), "^Couldn't capture display\\.: gone\ncleaned up\n$");
}

TEST(FatalDeathTest, WithoutACleanUpOnlyTheMessage) {
    EXPECT_EXIT(fatal("the shell application failed to run"), testing::ExitedWithCode(101),
                "^the shell application failed to run\n$");
}

}  // namespace
}  // namespace tessivar
