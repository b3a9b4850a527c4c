// The program's three options and the refusal of everything else.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "product.hpp"

namespace tessivar {
namespace {

TEST(CommandLine, TakesHelpVersionAndToggleAndRefusesEverythingElse) {
    using enum CommandLineRequest;
    struct Case {
        std::vector<std::string_view> arguments;
        CommandLineRequest request;
        std::string refused;
    };
    const std::vector<Case> cases = {
        {{}, run, ""},
        {{"--help"}, help, ""},
        {{"--version"}, version, ""},
        {{"--version", "--help"}, help, ""},
        {{"--help", "--help"}, help, ""},
        {{"--toggle"}, toggle, ""},
        {{"--toggle", "--version"}, version, ""},
        {{"--help", "--toggle"}, help, ""},
        {{"--toggle", "--now"}, usage_error, "--now"},
        {{"-h"}, usage_error, "-h"},
        {{"-v"}, usage_error, "-v"},
        {{"/?"}, usage_error, "/?"},
        {{"--HELP"}, usage_error, "--HELP"},
        {{"--help=yes"}, usage_error, "--help=yes"},
        {{"--"}, usage_error, "--"},
        {{""}, usage_error, ""},
        {{"screenshot.png"}, usage_error, "screenshot.png"},
        {{"--help", "--zoom"}, usage_error, "--zoom"},
        {{"--bogus", "--version"}, usage_error, "--bogus"},
    };
    for (const auto& c : cases) {
        const auto line = parse_command_line(c.arguments);
        EXPECT_EQ(line.request, c.request) << testing::PrintToString(c.arguments);
        EXPECT_EQ(line.refused, c.refused) << testing::PrintToString(c.arguments);
    }
}

TEST(CommandLine, TextsNameTheProgramTheVersionAndTheUsage) {
    EXPECT_EQ(version_text(), "tessivar " + std::string(product_version) + "\n");
    EXPECT_TRUE(help_text().starts_with("Usage: tessivar [--help | --version | --toggle]\n"));
    EXPECT_TRUE(help_text().ends_with("\n"));
    EXPECT_EQ(usage_error_text("--zoom"),
              "tessivar: unknown argument '--zoom'\nUsage: tessivar [--help | --version | --toggle]\n");
}

}  // namespace
}  // namespace tessivar
