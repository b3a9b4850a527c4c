// The screenshot path, the POSIX file services under it, and the fatal start-up message.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// Before DPI awareness the system reports each side of a scaled display
// divided by the scale and rounded; the ratios the platform reads back from
// the device mode carry each side back to every device pixel.
TEST(CaptureSize, IsTheDeviceSizeAtEveryScaleAndOddSize) {
    struct Case {
        uint32_t device_width, device_height;
        int percent;
    };
    const Case cases[] = {
        {1920, 1080, 100}, {1920, 1080, 125}, {1920, 1080, 150}, {1920, 1080, 175}, {1920, 1080, 200},
        {1920, 1080, 300}, {3840, 2160, 175}, {3000, 2000, 300}, {2560, 1600, 125}, {1366, 768, 150},
        {1021, 767, 175},  {3839, 2161, 300}, {7680, 4320, 175}, {5, 3, 300},       {801, 1279, 125},
    };
    for (const Case& c : cases) {
        const double scale = c.percent / 100.0;
        const auto reported_width = static_cast<uint32_t>(std::lround(c.device_width / scale));
        const auto reported_height = static_cast<uint32_t>(std::lround(c.device_height / scale));
        const DisplayDescription display{"\\\\.\\DISPLAY1", reported_width, reported_height,
                                         float(c.device_width) / float(reported_width),
                                         float(c.device_height) / float(reported_height)};
        const CaptureSize size = capture_size(display);
        EXPECT_EQ(size.width, int32_t(c.device_width))
            << c.device_width << "x" << c.device_height << " at " << c.percent;
        EXPECT_EQ(size.height, int32_t(c.device_height))
            << c.device_width << "x" << c.device_height << " at " << c.percent;
    }
}

// The two sizes a width-only, truncating conversion got one row wrong.
TEST(CaptureSize, TakesEachSideFromItsOwnRatio) {
    const struct {
        uint32_t width, height;
        float width_ratio, height_ratio;
        int32_t device_width, device_height;
    } cases[] = {
        {1097, 617, 1920.0f / 1097, 1080.0f / 617, 1920, 1080},  // 175 %
        {1000, 667, 3.0f, 2000.0f / 667, 3000, 2000},            // 300 %
    };
    for (const auto& c : cases) {
        const CaptureSize size = capture_size({"display", c.width, c.height, c.width_ratio, c.height_ratio});
        EXPECT_EQ(size.width, c.device_width);
        EXPECT_EQ(size.height, c.device_height);
    }
}

TEST(TempDirectory, IsTmpdirElseXdgRuntimeDirElseTmp) {
    struct Case {
        std::optional<std::string> tmpdir, runtime_dir;
        std::string expected;
    };
    const Case cases[] = {
        {"/var/tmp/x", "/run/user/1000", "/var/tmp/x"},
        {"/a/b/", std::nullopt, "/a/b/"},
        {"", "/run/user/1000", "/run/user/1000"},
        {std::nullopt, "/run/user/1000", "/run/user/1000"},
        {"", "", "/tmp"},
        {std::nullopt, std::nullopt, "/tmp"},
    };
    for (const auto& c : cases) {
        ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        ScopedEnv runtime_dir("XDG_RUNTIME_DIR", c.runtime_dir);
        auto directory = platform::temp_directory();
        ASSERT_TRUE(directory);
        EXPECT_EQ(*directory, c.expected);
    }
}

class ReplaceFilePrivately : public testing::Test {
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
    static std::string contents(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every name in the directory: a failed or finished write leaves no
    // scratch file behind.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(directory_))
            found.push_back(entry.path().filename().string());
        std::ranges::sort(found);
        return found;
    }

    std::string directory_;
};

TEST_F(ReplaceFilePrivately, LeavesAnOwnerOnlyRegularFileWhateverStoodThere) {
    // Each plants something at the path; false when it cannot be planted here.
    struct Case {
        std::string name;
        std::function<bool(const std::string& path)> plant;
    };
    const std::string target = directory_ + "/target";
    const std::string nowhere = directory_ + "/nowhere";
    const Case cases[] = {
        {"nothing", [](const std::string&) { return true; }},
        {"the user's own world-readable file",
         [](const std::string& path) {
             std::ofstream(path) << "an older, longer picture";
             return chmod(path.c_str(), 0644) == 0;
         }},
        {"a link to a file", [&](const std::string& path) { return symlink(target.c_str(), path.c_str()) == 0; }},
        {"a dangling link", [&](const std::string& path) { return symlink(nowhere.c_str(), path.c_str()) == 0; }},
        {"a FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0666) == 0; }},
        {"another user's file",
         [](const std::string& path) {
             std::ofstream(path) << "theirs";
             // Only root can hand a file to another user.
             return geteuid() == 0 && chown(path.c_str(), 65534, 65534) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directory(directory_);
        std::ofstream(target) << "the link's target";
        const std::string path = directory_ + "/screenshot.png";
        if (!c.plant(path)) {
            std::printf("not planted here: %s\n", c.name.c_str());
            continue;
        }

        ASSERT_TRUE(platform::replace_file_privately(path, bytes("picture")));
        struct stat status{};
        ASSERT_EQ(lstat(path.c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        EXPECT_EQ(status.st_uid, geteuid());
        EXPECT_EQ(contents(path), "picture");
        EXPECT_EQ(contents(target), "the link's target");
        EXPECT_FALSE(std::filesystem::exists(nowhere));
        EXPECT_EQ(names(), (std::vector<std::string>{"screenshot.png", "target"}));
    }
}

TEST_F(ReplaceFilePrivately, IsPrivateWhateverTheUmask) {
    const mode_t old = umask(0);
    const std::string path = directory_ + "/screenshot.png";
    const bool replaced = bool(platform::replace_file_privately(path, bytes("picture")));
    umask(old);
    ASSERT_TRUE(replaced);
    struct stat status{};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(ReplaceFilePrivately, ADirectoryAtThePathFailsAndSaysWhy) {
    const std::string path = directory_ + "/screenshot.png";
    std::filesystem::create_directory(path);
    auto replaced = platform::replace_file_privately(path, bytes("picture"));
    ASSERT_FALSE(replaced);
    EXPECT_NE(replaced.error().description.find(path), std::string::npos);
    EXPECT_NE(replaced.error().description.find("Is a directory"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(path));
    EXPECT_EQ(names(), std::vector<std::string>{"screenshot.png"});
}

TEST_F(ReplaceFilePrivately, ReportsTheSystemErrorWithThePath) {
    const std::string path = directory_ + "/missing/screenshot.png";
    auto written = platform::replace_file_privately(path, bytes("x"));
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
