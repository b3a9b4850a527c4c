#include "result.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace tessivar {
namespace {

Result<std::unique_ptr<int>> boxed(bool ok) {
    if (!ok) return fail("no box");
    return std::make_unique<int>(7);
}

Result<void> checked(bool ok) {
    if (!ok) return fail("unchecked");
    return {};
}

Result<int> unboxed(bool box_ok, bool check_ok, int* steps) {
    std::unique_ptr<int> box = TRY(boxed(box_ok));
    ++*steps;
    TRY(checked(check_ok));
    ++*steps;
    return *box;
}

TEST(Try, PassesTheValueOnAndStopsAtTheFirstFailure) {
    struct Case {
        bool box_ok, check_ok;
        int steps;
        const char* error;
    };
    for (const Case& c :
         {Case{true, true, 2, nullptr}, Case{false, true, 0, "no box"}, Case{true, false, 1, "unchecked"}}) {
        int steps = 0;
        Result<int> result = unboxed(c.box_ok, c.check_ok, &steps);
        EXPECT_EQ(steps, c.steps);
        if (c.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().description, c.error);
        } else {
            ASSERT_TRUE(result);
            EXPECT_EQ(*result, 7);
        }
    }
}

}  // namespace
}  // namespace tessivar
