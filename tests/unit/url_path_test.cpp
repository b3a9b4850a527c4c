// Percent-decoding and the ".." check that both request handlers rely on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "url_path.hpp"

namespace tessivar {
namespace {

TEST(PercentDecode, DecodesWellFormedUtf8AndRefusesTheRest) {
    struct Case {
        std::string encoded;
        std::optional<std::string> decoded;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"plain", "plain"},
        {"a%20b", "a b"},
        {"%2f%2F", "//"},
        {"C%3A%2FTemp%2Fscreenshot.png", "C:/Temp/screenshot.png"},
        {"Zo%C3%AB", "Zo\xC3\xAB"},
        {"%E7%94%BB", "\xE7\x94\xBB"},
        {"%F0%9F%94%8D", "\xF0\x9F\x94\x8D"},
        {"%EF%BF%BF", "\xEF\xBF\xBF"},
        {"%F4%8F%BF%BF", "\xF4\x8F\xBF\xBF"},
        {"+", "+"},
        {"%", std::nullopt},
        {"%2", std::nullopt},
        {"%g0", std::nullopt},
        {"%0g", std::nullopt},
        {"%%41", std::nullopt},
        {"%00", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
        {"%C3", std::nullopt},           // truncated sequence
        {"%C3%28", std::nullopt},        // bad continuation byte
        {"%80", std::nullopt},           // lone continuation byte
        {"%C0%AF", std::nullopt},        // overlong "/"
        {"%C1%BF", std::nullopt},        // overlong
        {"%E0%80%AF", std::nullopt},     // overlong "/"
        {"%F0%80%80%AF", std::nullopt},  // overlong "/"
        {"%ED%A0%80", std::nullopt},     // surrogate
        {"%F4%90%80%80", std::nullopt},  // above U+10FFFF
        {"%F5%80%80%80", std::nullopt},
        {"%FE", std::nullopt},
        {"\xC3\xAB", "\xC3\xAB"},  // already raw UTF-8
        {"\xFF", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(percent_decode_utf8(c.encoded), c.decoded) << c.encoded;
}

TEST(ParentSegment, FindsExactlyDotDotBetweenSeparators) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"..", true},           {"/..", true},     {"../a", true},      {"/a/../b", true}, {"a/..", true},
        {"C:\\a\\..\\b", true}, {"a\\..", true},   {"", false},         {"/a/b", false},   {".", false},
        {"...", false},         {"/a/..b", false}, {"/a/b../c", false}, {"/a/./b", false}, {"C:/Temp/x.png", false},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(has_parent_segment(path), expected) << path;
}

TEST(UrlPath, TakesThePathOfItsOriginOnly) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"o://h", ""},
        {"o://h/", "/"},
        {"o://h/a/b?q#f", "/a/b"},
        {"o://h?q", ""},
        {"o://h#f/x", ""},
        {"O://H/a", "/a"},
        {"o://h/a#f?q", "/a"},
        {"o://hx/a", std::nullopt},
        {"o://h:1/a", std::nullopt},
        {"o:/h/a", std::nullopt},
        {"", std::nullopt},
        {"x://h/a", std::nullopt},
    };
    for (const auto& [url, path] : cases) {
        const auto found = url_path_of(url, "o://h");
        EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, path) << url;
    }
}

TEST(OriginOf, TakesSchemeAndAuthorityUpToThePathQueryOrFragment) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"tessivar://localhost/index.html", "tessivar://localhost"},
        {"tessivar://localhost", "tessivar://localhost"},
        {"tessivar://localhost?q", "tessivar://localhost"},
        {"tessivar://localhost#f/x", "tessivar://localhost"},
        {"http://asset.localhost:8080/a", "http://asset.localhost:8080"},
        // Userinfo stays in: such an origin matches no page origin.
        {"tessivar://localhost@other.example/", "tessivar://localhost@other.example"},
        {"file:///etc/passwd", "file://"},
        {"about:blank", ""},
        {"data:text/html,<a href=x://y>", ""},
        {"1http://h/", ""},
        {"://h/", ""},
        {"", ""},
    };
    for (const auto& [url, origin] : cases) EXPECT_EQ(origin_of(url), origin) << url;
}

}  // namespace
}  // namespace tessivar
