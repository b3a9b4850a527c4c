// libFuzzer target over both request handlers. Whatever the URL, each answers
// with a known status; a refusal has no body; a packed answer is a table
// entry; and a path rooted in the sandbox never reads a file outside it.
//
// The first input byte picks the request (its value modulo 3):
//   0  the rest is the whole URL, given to both handlers (to the local-file
//      one only when it is of another origin: a path chosen at random could
//      name a huge file such as /proc/kcore);
//   1  the rest follows the page's own origin;
//   2  the rest follows the encoded sandbox directory under the local-file origin.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include "asset_server.hpp"
#include "brotli_stream.hpp"
#include "host_config.hpp"
#include "url_path.hpp"

namespace fs = std::filesystem;
using namespace tessivar;

namespace {

// Files the local-file requests can reach without a "..": a screenshot, a
// name with a space and one with a non-ASCII letter.
const std::pair<const char8_t*, std::string_view> sandbox_files[] = {
    {u8"screenshot.png", {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16}},
    {u8"sub/a b.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
    {u8"Zoë.gif", "GIF89a"},
};

struct Sandbox {
    fs::path root;
    std::string encoded_root;  // as the page encodes a path, without the trailing "/"
    std::set<std::string, std::less<>> contents;
};

std::string percent_encode_all(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += hex[byte >> 4];
        out += hex[byte & 0xF];
    }
    return out;
}

const Sandbox& sandbox() {
    static const Sandbox instance = [] {
        Sandbox made;
        made.root = fs::temp_directory_path() / ("tessivar-fuzz-" + std::to_string(std::random_device{}()));
        for (const auto& [name, bytes] : sandbox_files) {
            const fs::path path = made.root / fs::path(name);
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
            made.contents.emplace(bytes);
        }
        const std::u8string root = made.root.generic_u8string();
        made.encoded_root = percent_encode_all(std::string(root.begin(), root.end()));
        std::atexit([] { fs::remove_all(sandbox().root); });
        return made;
    }();
    return instance;
}

void require(bool condition) {
    if (!condition) __builtin_trap();
}

void check_common(const HttpResponse& response) {
    const int status = response.status;
    require(status == 200 || status == 400 || status == 403 || status == 404);
    if (status != 200) require(response.body.empty() && response.media_type.empty() && response.headers.empty());
    if (status == 200) require(!response.media_type.empty());
}

// (media type, decompressed bytes) of every table entry.
const std::set<std::pair<std::string, std::string>>& packaged_answers() {
    static const auto answers = [] {
        std::set<std::pair<std::string, std::string>> made;
        for (const auto& asset : packaged_assets)
            made.emplace(asset.media_type, brotli_decompress(asset.brotli).value_or(""));
        return made;
    }();
    return answers;
}

void check_packaged(const HttpResponse& response) {
    check_common(response);
    if (response.status == 200) require(packaged_answers().contains({response.media_type, response.body}));
}

void check_sandboxed(const HttpResponse& response) {
    check_common(response);
    if (response.status == 200) require(sandbox().contents.contains(response.body));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            check_packaged(serve_packaged_asset(rest));
            if (!url_path_of(rest, local_file_origin)) check_common(serve_local_file(rest));
            break;
        case 1:
            check_packaged(serve_packaged_asset(std::string(page_origin) + std::string(rest)));
            break;
        default:
            check_sandboxed(serve_local_file(std::string(local_file_origin) + "/" + sandbox().encoded_root + "%2F" +
                                             std::string(rest)));
            break;
    }
    return 0;
}
