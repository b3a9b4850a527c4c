// The page's own origin, answered from whatever table this build packed.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "asset_server.hpp"
#include "brotli_stream.hpp"
#include "host_config.hpp"

namespace tessivar {
namespace {

std::string page_url(std::string_view rest) { return std::string(page_origin) + std::string(rest); }

std::string header(const HttpResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers)
        if (key == name) return value;
    return {};
}

std::string served_document() { return serve_packaged_asset(page_url("/index.html")).body; }

// The first value of `attribute` on each `tag` element that has `required`.
std::vector<std::string> attribute_values(const std::string& html, const std::string& tag, const std::string& required,
                                          const std::string& attribute) {
    std::vector<std::string> values;
    const std::regex element("<" + tag + R"(\b[^>]*>)");
    const std::regex value_pattern("\\b" + attribute + R"re(="([^"]*)")re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), element); it != std::sregex_iterator(); ++it) {
        const std::string text = it->str();
        std::smatch match;
        if (text.find(required) != std::string::npos && std::regex_search(text, match, value_pattern))
            values.push_back(match[1]);
    }
    return values;
}

std::string script_path() {
    const auto scripts = attribute_values(served_document(), "script", "type=\"module\"", "src");
    return scripts.size() == 1 ? scripts.front() : std::string();
}

std::string style_sheet_path() {
    const auto sheets = attribute_values(served_document(), "link", "rel=\"stylesheet\"", "href");
    return sheets.size() == 1 ? sheets.front() : std::string();
}

std::vector<std::string> packed_paths_ending(std::string_view suffix) {
    std::vector<std::string> paths;
    for (const auto& asset : packaged_assets)
        if (asset.path.ends_with(suffix)) paths.emplace_back(asset.path);
    return paths;
}

TEST(PackagedAssets, TheDocumentNamesExactlyTheScriptAndStyleSheetPacked) {
    ASSERT_FALSE(script_path().empty());
    ASSERT_FALSE(style_sheet_path().empty());
    EXPECT_EQ(packed_paths_ending(".js"), std::vector{script_path()});
    EXPECT_EQ(packed_paths_ending(".css"), std::vector{style_sheet_path()});
}

TEST(PackagedAssets, EveryEntryDecompressesToItsServedBody) {
    for (const auto& asset : packaged_assets) {
        SCOPED_TRACE(asset.path);
        const auto body = brotli_decompress(asset.brotli);
        ASSERT_TRUE(body.has_value());
        const HttpResponse response = serve_packaged_asset(page_url(asset.path));
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.media_type, asset.media_type);
        EXPECT_EQ(response.body, *body);
        EXPECT_FALSE(response.body.empty());
    }
}

TEST(PackagedAssets, TheDocumentCarriesThePolicyWithTheScriptHashes) {
    const HttpResponse response = serve_packaged_asset(page_url("/"));
    const std::string expected = std::string(HostConfig{}.origins.content_security_policy) + "; script-src 'self' " +
                                 std::string(packaged_script_hashes);
    EXPECT_EQ(response.headers.size(), 1u);
    EXPECT_EQ(header(response, "Content-Security-Policy"), expected);
    // The second source admits the script element's empty text: SHA-256 of "".
    const std::regex script_then_empty_text(
        R"('sha256-[A-Za-z0-9+/]{43}=' 'sha256-47DEQpj8HBSa\+/TImW\+5JCeuQeRkm5NMpJWZG3hSuFU=')");
    EXPECT_TRUE(std::regex_match(std::string(packaged_script_hashes), script_then_empty_text));
}

TEST(PackagedAssets, EachPlatformServesItsOwnOriginsWithAPolicyNamingItsLocalFileOrigin) {
    struct Case {
        const WebOrigins& origins;
        std::string_view other_page_origin;
    };
    for (const Case& c :
         {Case{linux_origins, windows_origins.page_origin}, Case{windows_origins, linux_origins.page_origin}}) {
        SCOPED_TRACE(std::string(c.origins.page_origin));
        const HttpResponse document = serve_packaged_asset(std::string(c.origins.page_origin) + "/", c.origins);
        EXPECT_EQ(document.status, 200);
        EXPECT_EQ(document.media_type, "text/html");
        const std::string policy = header(document, "Content-Security-Policy");
        EXPECT_TRUE(policy.starts_with("default-src 'self'; img-src 'self' asset: " +
                                       std::string(c.origins.local_file_origin) + "; script-src 'self' "))
            << policy;
        EXPECT_EQ(serve_packaged_asset(std::string(c.other_page_origin) + "/", c.origins).status, 400);
        EXPECT_EQ(serve_local_file(std::string(c.origins.local_file_origin) + "/%2Fno%2Fsuch%2Ffile", c.origins).status,
                  404);
        EXPECT_EQ(serve_local_file(std::string(c.origins.page_origin) + "/%2Fno%2Fsuch%2Ffile", c.origins).status, 400);
    }
}

TEST(PackagedAssets, OnlyTheDocumentHasAHeader) {
    for (const auto& asset : packaged_assets) {
        if (asset.path == "/index.html") continue;
        EXPECT_TRUE(serve_packaged_asset(page_url(asset.path)).headers.empty()) << asset.path;
    }
}

struct PageCase {
    std::string rest;  // after the origin; "{script}" and "{css}" stand for the built names
    int status;
    std::string media_type;
    std::string same_body_as;  // empty when the body must be empty
};

std::string expand(std::string text) {
    for (const auto& [token, value] :
         {std::pair{std::string("{script}"), script_path()}, std::pair{std::string("{css}"), style_sheet_path()}}) {
        if (const auto at = text.find(token); at != std::string::npos) text.replace(at, token.size(), value);
    }
    return text;
}

TEST(PackagedAssets, AnswersEachRequestByTable) {
    const std::vector<PageCase> cases = {
        {"", 200, "text/html", "/index.html"},
        {"/", 200, "text/html", "/index.html"},
        {"?v=1", 200, "text/html", "/index.html"},
        {"#top", 200, "text/html", "/index.html"},
        {"/index.html", 200, "text/html", "/index.html"},
        {"/%69ndex.html", 200, "text/html", "/index.html"},
        {"{script}", 200, "text/javascript", "{script}"},
        {"{script}?v=1", 200, "text/javascript", "{script}"},
        {"{script}#top", 200, "text/javascript", "{script}"},
        {"{script}/", 200, "text/javascript", "{script}"},
        {"{script}/?v=1#top", 200, "text/javascript", "{script}"},
        {"{css}", 200, "text/css", "{css}"},
        {"/plome.svg", 200, "image/svg+xml", "/plome.svg"},
        {"{script}//", 404, "", ""},
        {"/INDEX.HTML", 404, "", ""},
        {"/missing.js", 404, "", ""},
        {"/assets", 404, "", ""},
        {"//", 404, "", ""},
        {"/%zz", 400, "", ""},
        {"/%4", 400, "", ""},
        {"/index.html%", 400, "", ""},
        {"/%00", 400, "", ""},
        {"/%C0%AF", 400, "", ""},
        {"/%ED%A0%80", 400, "", ""},
        {"/%FF", 400, "", ""},
    };
    for (const auto& c : cases) {
        const std::string url = page_url(expand(c.rest));
        SCOPED_TRACE(url);
        const HttpResponse response = serve_packaged_asset(url);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.media_type, c.media_type);
        const std::string expected_body =
            c.same_body_as.empty() ? "" : serve_packaged_asset(page_url(expand(c.same_body_as))).body;
        EXPECT_EQ(response.body, expected_body);
    }
}

TEST(PackagedAssets, RefusesOtherOriginsAndRawNul) {
    const std::string embedded_nul("tessivar://localhost/index.html\0x", 33);
    for (const std::string url : {"", "/index.html", "https://example.com/index.html", "tessivar://localhost.example/",
                                  "tessivar://localhost:8080/", "tessivar://user@localhost/",
                                  "asset://localhost/index.html", "tessivar:/localhost/"}) {
        const HttpResponse response = serve_packaged_asset(url);
        EXPECT_EQ(response.status, 400) << url;
        EXPECT_TRUE(response.body.empty()) << url;
    }
    EXPECT_EQ(serve_packaged_asset(embedded_nul).status, 400);
    EXPECT_EQ(serve_packaged_asset("TESSIVAR://LocalHost/index.html").status, 200);
}

}  // namespace
}  // namespace tessivar
