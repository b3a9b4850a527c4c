// The screenshot path, the POSIX file services under it, and the fatal start-up message.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "files.hpp"
#include "screenshot.hpp"

namespace tessivar {
namespace {

// Sets or removes an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(JoinScreenshotPath, AddsASeparatorOnlyWhenNeeded) {
    struct Case {
        std::string directory;
        char separator;
        std::string path;
    };
    const Case cases[] = {
        {"/tmp", '/', "/tmp/screenshot.png"},
        {"/tmp/", '/', "/tmp/screenshot.png"},
        {"/tmp\\", '/', "/tmp\\screenshot.png"},
        {"C:\\Temp", '\\', "C:\\Temp\\screenshot.png"},
        {"C:\\Temp\\", '\\', "C:\\Temp\\screenshot.png"},
        {"C:\\Temp/", '\\', "C:\\Temp/screenshot.png"},
        {"", '/', "/screenshot.png"},
        {"", '\\', "\\screenshot.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(join_screenshot_path(c.directory, c.separator), c.path) << "directory \"" << c.directory << "\"";
}

TEST(TempDirectory, IsTmpdirWhenSetAndNotEmptyElseTmp) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {"/var/tmp/x", "/var/tmp/x"}, {"/a/b/", "/a/b/"}, {"", "/tmp"}, {std::nullopt, "/tmp"}};
    for (const auto& [tmpdir, expected] : cases) {
        ScopedEnv env("TMPDIR", tmpdir);
        auto directory = platform::temp_directory();
        ASSERT_TRUE(directory);
        EXPECT_EQ(*directory, expected);
    }
}

class WriteFile : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessivar-unit-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    static std::span<const std::byte> bytes(std::string_view text) {
        return std::as_bytes(std::span(text.data(), text.size()));
    }

    std::string directory_;
};

TEST_F(WriteFile, CreatesThenTruncatesInPlace) {
    const std::string path = directory_ + "/screenshot.png";
    ASSERT_TRUE(platform::write_file(path, bytes("a longer first picture")));
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    ASSERT_TRUE(platform::write_file(path, bytes("second")));
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "second");
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "rewritten through another file";
}

TEST_F(WriteFile, ReportsTheSystemErrorWithThePath) {
    const std::string path = directory_ + "/missing/screenshot.png";
    auto written = platform::write_file(path, bytes("x"));
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().description.find(path), std::string::npos);
    EXPECT_NE(written.error().description.find("No such file or directory"), std::string::npos);
}

TEST(ToUtf8, AcceptsValidTextAndRefusesTheRest) {
    const std::pair<std::string, bool> cases[] = {
        {"/tmp/screenshot.png", true},
        {"/tmp/Zw\xC3\xB6lf/\xE6\x97\xA5/\xF0\x9F\x93\xB7", true},
        {"", true},
        {"/tmp/\xFF", false},
        {"/tmp/\xC3", false},              // cut short
        {"/tmp/\xC0\xAF", false},          // overlong "/"
        {"/tmp/\xE0\x80\xAF", false},      // overlong "/"
        {"/tmp/\xED\xA0\x80", false},      // lone surrogate
        {"/tmp/\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"/tmp/\x80", false},              // stray continuation
    };
    for (const auto& [path, valid] : cases) {
        auto text = platform::to_utf8(path);
        EXPECT_EQ(bool(text), valid) << testing::PrintToString(path);
        if (text) {
            EXPECT_EQ(*text, path);
        }
    }
}

TEST(UpdateScreenshotDeathTest, WithoutADisplayEndsWith101AndSaysSo) {
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            update_screenshot();
        },
        testing::ExitedWithCode(101), "^Couldn't find primary display\\.: can't open the X display");
}

}  // namespace
}  // namespace tessivar
