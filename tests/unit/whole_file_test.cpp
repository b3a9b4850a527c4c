// Whole-file reads whose size changes between opening and reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "whole_file.hpp"

namespace tessivar {
namespace {

// A file whose contents are `actual`; like the platforms' readers it fills
// the whole request unless the file ends first.
struct FakeFile {
    std::string actual;
    size_t at = 0;

    Result<size_t> operator()(char* out, size_t size) {
        const size_t count = std::min(size, actual.size() - at);
        std::memcpy(out, actual.data() + at, count);
        at += count;
        return count;
    }
};

TEST(ReadWholeFile, ReadsWhatIsThereWhateverTheSizeWhenOpened) {
    struct Case {
        const char* name;
        std::string actual;
        uint64_t expected_size, limit;
        bool read;
    };
    const std::string big(200 * 1024, 'x');
    const Case cases[] = {
        {"as measured", "0123456789", 10, 100, true},
        {"shrank", "01234", 10, 100, true},
        {"grew", "0123456789", 4, 100, true},
        {"grew from nothing", big, 0, big.size(), true},
        {"grew past the limit", big, 0, big.size() - 1, false},
        {"measured past the limit", "0123456789", 10, 9, false},
        {"empty", "", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = read_whole_file(FakeFile{c.actual}, c.expected_size, c.limit, "file");
        ASSERT_EQ(bool(bytes), c.read);
        if (bytes) {
            EXPECT_EQ(*bytes, c.actual);
        } else {
            EXPECT_EQ(bytes.error().description, "file is over the size limit");
        }
    }
}

TEST(ReadWholeFile, PassesAReadFailureOn) {
    auto failing = [](char*, size_t) -> Result<size_t> { return fail("can't read file: Input/output error"); };
    auto bytes = read_whole_file(failing, 10, 100, "file");
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().description, "can't read file: Input/output error");
}

}  // namespace
}  // namespace tessivar
