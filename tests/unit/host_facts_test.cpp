// The facts the page reads from page/src/shell/hostFacts.json are the host's:
// the toggle shortcut, the window's size before the page sizes it, each web
// view's origins and the Windows web view's engine switches.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "host_config.hpp"
#include "hotkey.hpp"
#include "page_host_facts.hpp"
#include "win32/win32_config.hpp"

namespace tessivar {
namespace {

using json = nlohmann::json;

const json& facts() {
    static const json parsed = json::parse(page_host_facts);
    return parsed;
}

TEST(HostFacts, TheToggleShortcutIsTheHostsToggleHotkey) {
    const auto shortcut = parse_hotkey(facts().at("toggleShortcut").get<std::string>());
    ASSERT_TRUE(shortcut) << shortcut.error().description;
    EXPECT_EQ(*shortcut, toggle_hotkey);
}

TEST(HostFacts, TheWindowsInitialSizeIsTheHosts) {
    const WindowDefinition window;
    EXPECT_EQ(facts().at("windowInitialSize"),
              (json{{"width", window.initial_width}, {"height", window.initial_height}}));
}

// The lens's size at zoom 1 is the page's own fact (the host sizes the window
// as the page asks); every other entry is held here.
TEST(HostFacts, HoldsOnlyFactsThisTestKnows) {
    std::set<std::string> keys;
    for (const auto& [key, value] : facts().items()) keys.insert(key);
    EXPECT_EQ(keys,
              (std::set<std::string>{"toggleShortcut", "lensBaseSize", "windowInitialSize", "webkit", "webview2"}));
    EXPECT_EQ(facts().at("webkit").size(), 2u);
    EXPECT_EQ(facts().at("webview2").size(), 3u);
}

TEST(HostFacts, EachWebViewsOriginsAreTheHosts) {
    for (const auto& [name, origins] : {std::pair{"webkit", linux_origins}, std::pair{"webview2", windows_origins}}) {
        SCOPED_TRACE(name);
        const json& view = facts().at(name);
        EXPECT_EQ(view.at("pageOrigin").get<std::string>(), origins.page_origin);
        EXPECT_EQ(view.at("localFileOrigin").get<std::string>(), origins.local_file_origin);
    }
}

TEST(HostFacts, TheWindowsWebViewsSwitchesAreTheHosts) {
    EXPECT_EQ(facts().at("webview2").at("browserArguments").get<std::string>(), win32::chromium_browser_arguments);
}

}  // namespace
}  // namespace tessivar
