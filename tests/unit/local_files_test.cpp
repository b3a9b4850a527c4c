// The local-file origin: files read by path, afresh for every request.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "asset_server.hpp"
#include "files.hpp"
#include "host_config.hpp"

namespace tessivar {
namespace {

namespace fs = std::filesystem;

const std::string png_bytes("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);

// What the page does to a path: every byte but A-Z a-z 0-9 - _ . ! ~ * ' ( )
// becomes a UTF-8 percent escape, "/" and ":" included.
std::string encode_uri_component(std::string_view text) {
    static constexpr std::string_view kept = "-_.!~*'()";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) && byte < 0x80) {
            out.push_back(c);
        } else if (kept.find(c) != std::string_view::npos) {
            out.push_back(c);
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out;
}

std::string utf8(const fs::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

std::string file_url(const fs::path& path, std::string_view suffix = "") {
    return std::string(local_file_origin) + "/" + encode_uri_component(utf8(path)) + std::string(suffix);
}

void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

class LocalFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tessivar-local-files-" + std::to_string(std::random_device{}()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "sub dir");
        fs::create_directories(root_ / fs::path(u8"Zoë Ångström"));
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

TEST_F(LocalFiles, AnswersEachFileWithItsBytesAndTheMediaTypeOfItsContents) {
    struct Case {
        fs::path name;
        std::string bytes;
        std::string media_type;
    };
    const std::vector<Case> cases = {
        {"screenshot.png", png_bytes, "image/png"},
        {"shot with spaces.png", png_bytes, "image/png"},
        {fs::path(u8"Zoë Ångström") / fs::path(u8"écran 画面.png"), png_bytes, "image/png"},
        {"photo.bin", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10), "image/jpeg"},
        {"anim", "GIF89a\x01\x00\x01\x00", "image/gif"},
        {"pic.webp", std::string("RIFF\x1A\0\0\0WEBPVP8 ", 16), "image/webp"},
        {"icon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"},
        {"declared.svg", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<svg/>", "image/svg+xml"},
        {"notes.txt", "<html>not a picture</html>", "application/octet-stream"},
        {"empty.png", "", "application/octet-stream"},
        {"sub dir/a?b#c.png", png_bytes, "image/png"},
    };
    for (const auto& c : cases) {
        const fs::path path = root_ / c.name;
        write_file(path, c.bytes);
        const HttpResponse response = serve_local_file(file_url(path, "?1712345678901"));
        SCOPED_TRACE(file_url(path));
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.media_type, c.media_type);
        EXPECT_EQ(response.body, c.bytes);
        EXPECT_TRUE(response.headers.empty());
    }
}

TEST_F(LocalFiles, ReadsTheFileAfreshForEveryRequest) {
    const fs::path path = root_ / "screenshot.png";
    write_file(path, png_bytes + "first");
    const HttpResponse first = serve_local_file(file_url(path, "?100"));
    const HttpResponse second = serve_local_file(file_url(path, "?200"));
    EXPECT_EQ(first.body, png_bytes + "first");
    EXPECT_EQ(second.body, first.body);

    write_file(path, png_bytes + "second, longer");
    EXPECT_EQ(serve_local_file(file_url(path, "?300")).body, png_bytes + "second, longer");
    EXPECT_EQ(serve_local_file(file_url(path, "?100")).body, png_bytes + "second, longer");
}

TEST_F(LocalFiles, RefusesOrMissesWithABareStatus) {
    write_file(root_ / "screenshot.png", png_bytes);
    const std::string root = utf8(root_);
    const std::string encoded_root = encode_uri_component(root);
    const std::string origin(local_file_origin);
    struct Case {
        std::string url;
        int status;
    };
    const std::vector<Case> cases = {
        {file_url(root_ / "sub dir" / ".." / "screenshot.png"), 403},
        {origin + "/" + encoded_root + "%2F%2E%2E%2Fscreenshot.png", 403},
        {origin + "/" + encoded_root + "%2Fsub%20dir%2F%2e%2e", 403},
        {origin + "/" + encoded_root + "/sub dir/../screenshot.png", 403},
        {origin + "/" + encoded_root + "%5C..%5Cscreenshot.png", 403},
        {file_url(root_ / "missing.png"), 404},
        {file_url(root_ / "sub dir"), 404},
        {file_url(root_ / "screenshot.png" / "inner"), 404},
        {origin + "/" + encoded_root + "%2Fscreenshot.png%2F", 404},
        {origin, 404},
        {origin + "/", 404},
        {origin + "/?1", 404},
        {origin + "/" + encoded_root + "%2F%2E%2E%2E%2Fscreenshot.png", 404},
        {origin + "/" + encoded_root + "%2Fscreenshot.png%00.txt", 400},
        {origin + "/" + encoded_root + "%2Fscreenshot.png%", 400},
        {origin + "/" + encoded_root + "%2Fscreenshot.png%G0", 400},
        {origin + "/" + encoded_root + "%2F%C3", 400},
        {origin + "/" + encoded_root + "%2F%C0%AE%C0%AE", 400},
        {origin + "/" + encoded_root + "%2F%F4%90%80%80", 400},
        {origin + "/" + encoded_root + "%2F%E0%80%AF", 400},
        {origin + "/" + encoded_root + "%2F\xC3", 400},
        {"file://" + root + "/screenshot.png", 400},
        {std::string(page_origin) + "/" + encoded_root + "%2Fscreenshot.png", 400},
        {"asset://localhost.example/" + encoded_root + "%2Fscreenshot.png", 400},
        {origin + std::string("/\0", 2) + encoded_root, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const HttpResponse response = serve_local_file(c.url);
        EXPECT_EQ(response.status, c.status);
        EXPECT_TRUE(response.body.empty());
        EXPECT_TRUE(response.media_type.empty());
        EXPECT_TRUE(response.headers.empty());
    }
}

// Whatever is not a regular file within the size limit is a 404, answered at
// once: a FIFO without a writer would block a reader that opened it plainly.
TEST_F(LocalFiles, AnswersAnythingButABoundedRegularFileWith404AtOnce) {
    const fs::path fifo = root_ / "pipe.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path huge = root_ / "huge.png";
    write_file(huge, png_bytes);
    fs::resize_file(huge, local_file_size_limit + 1);  // sparse: takes no disk
    const fs::path link_to_fifo = root_ / "link-to-pipe.png";
    fs::create_symlink(fifo, link_to_fifo);
    const std::vector<fs::path> cases = {fifo, link_to_fifo, root_ / "sub dir", "/dev/null", "/dev/zero", huge};
    for (const fs::path& path : cases) {
        SCOPED_TRACE(path.string());
        const HttpResponse response = serve_local_file(file_url(path, "?1"));
        EXPECT_EQ(response.status, 404);
        EXPECT_TRUE(response.body.empty());
    }
}

TEST_F(LocalFiles, ReadsUpToTheLimitAndNotAByteMore) {
    const fs::path path = root_ / "screenshot.png";
    write_file(path, "0123456789");
    struct Case {
        uint64_t limit;
        bool read;
    };
    for (const Case c : {Case{10, true}, Case{11, true}, Case{9, false}, Case{0, false}}) {
        SCOPED_TRACE(c.limit);
        auto bytes = platform::read_regular_file(utf8(path), c.limit);
        ASSERT_EQ(bool(bytes), c.read);
        if (bytes) {
            EXPECT_EQ(*bytes, "0123456789");
        }
    }
    write_file(path, "");
    EXPECT_EQ(platform::read_regular_file(utf8(path), 0), std::string());
}

// The size reported when the file is opened is only a first guess: /proc
// files report 0 and are still read whole, and a file that outgrows the limit
// while being read is refused.
TEST_F(LocalFiles, ReadsPastAStaleSizeButNotPastTheLimit) {
    auto status = platform::read_regular_file("/proc/self/status", 1 << 20);
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("Name:"), std::string::npos);
    EXPECT_FALSE(platform::read_regular_file("/proc/self/status", 16));
}

}  // namespace
}  // namespace tessivar
