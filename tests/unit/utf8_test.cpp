// The one UTF-8 decoder: every well-formed sequence decodes to its code
// point; every ill-formed one is refused, wherever it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utf8.hpp"
#include "word_class.hpp"

namespace tessivar {
namespace {

TEST(DecodeUtf8, ReadsEachSequenceLengthAtItsLimits) {
    struct Case {
        std::string bytes;
        char32_t code_point;
        size_t length;
    };
    const std::vector<Case> cases{
        {"A", U'A', 1},
        {"\x7F", 0x7F, 1},
        {"\xC2\x80", 0x80, 2},
        {"\xDF\xBF", 0x7FF, 2},
        {"\xE0\xA0\x80", 0x800, 3},
        {"\xED\x9F\xBF", 0xD7FF, 3},
        {"\xEE\x80\x80", 0xE000, 3},
        {"\xEF\xBF\xBF", 0xFFFF, 3},
        {"\xF0\x90\x80\x80", 0x10000, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"\xC3\xA9rest", 0xE9, 2},
    };
    for (const Case& c : cases) {
        const auto decoded = decode_utf8(c.bytes);
        ASSERT_TRUE(decoded) << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded->code_point, c.code_point) << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded->length, c.length) << testing::PrintToString(c.bytes);
    }
}

TEST(DecodeUtf8, RefusesEveryIllFormedSequence) {
    for (std::string bytes : {
             std::string(),
             std::string("\x80"),              // stray continuation
             std::string("\xBF"),              // stray continuation
             std::string("\xC0\xAF"),          // overlong "/"
             std::string("\xC1\xBF"),          // overlong
             std::string("\xE0\x9F\xBF"),      // overlong
             std::string("\xF0\x8F\xBF\xBF"),  // overlong
             std::string("\xED\xA0\x80"),      // high surrogate
             std::string("\xED\xBF\xBF"),      // low surrogate
             std::string("\xF4\x90\x80\x80"),  // past U+10FFFF
             std::string("\xF5\x80\x80\x80"),  // no such lead byte
             std::string("\xFF"),
             std::string("\xC3"),          // cut short
             std::string("\xE2\x82"),      // cut short
             std::string("\xC3\x41"),      // continuation missing
             std::string("\xE2\x41\xAC"),  // continuation missing
         }) {
        EXPECT_FALSE(decode_utf8(bytes)) << testing::PrintToString(bytes);
    }
}

TEST(IsValidUtf8, JudgesTheWholeText) {
    EXPECT_TRUE(is_valid_utf8(""));
    EXPECT_TRUE(is_valid_utf8("/tmp/Zw\xC3\xB6lf/\xE6\x97\xA5/\xF0\x9F\x93\xB7"));
    EXPECT_TRUE(is_valid_utf8(std::string("a\0b", 3)));  // NUL is a character; callers that refuse it say so
    EXPECT_FALSE(is_valid_utf8("ok\xC3"));
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80ok"));
}

TEST(WordCharacters, AreLettersAndDigitsOfAnyScriptAndUnderscore) {
    const std::vector<std::pair<char32_t, bool>> cases{
        {U'a', true},  {U'Z', true},    {U'0', true},    {U'_', true},     {U'-', false},     {U' ', false},
        {0xE9, true},  {0x3A3, true},   {0x5D0, true},   {0x663, true},    {0x65E5, true},    {0x1D400, true},
        {0xD7, false}, {0x20AC, false}, {0x2028, false}, {0x1F4F7, false}, {0x10FFFF, false}, {0x80, false},
    };
    for (const auto& [c, word] : cases) EXPECT_EQ(is_word_character(c), word) << std::hex << uint32_t(c);
}

}  // namespace
}  // namespace tessivar
