// Page requests through the bridge: commands, the permission gate, window
// services with the logical-to-physical rounding, hotkeys and events, against
// a platform that records what it is asked, and the service table itself.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bridge.hpp"
#include "host_config.hpp"
#include "page_event.hpp"
#include "page_service_list.hpp"
#include "permission_gate.hpp"
#include "recording_platform.hpp"

namespace tessivar {
namespace {

using nlohmann::json;

json monitor_json(const MonitorInfo& m) {
    return {{"name", m.name},
            {"position", {{"x", m.position.x}, {"y", m.position.y}}},
            {"size", {{"width", m.size.width}, {"height", m.size.height}}},
            {"scale_factor", m.scale_factor}};
}

class BridgeTest : public testing::Test {
protected:
    RecordingPlatform shell;
    HostConfig config;
    std::string screenshot_path = "C:\\Users\\Zo\xC3\xAB\\AppData\\Local\\Temp\\screenshot.png";
    int captures = 0;
    CommandHost commands{
        .update_screenshot = [this] { return ++captures, screenshot_path; },
        .last_screenshot_path = [this] { return screenshot_path; },
        .cursor_position = [] { return ScreenPoint{-1920, 7}; },
    };
    Bridge bridge{shell, config, commands};
    std::vector<std::string> scripts;

    void SetUp() override {
        bridge.connect_page([this](std::string_view name, const json& payload) {
            scripts.push_back(page_event_script(name, payload));
        });
    }

    json request(const json& message, std::string_view origin = page_origin) {
        return json::parse(bridge.handle(origin, message.dump()));
    }
    json service(std::string_view group, std::string_view op, const json& args = json::object()) {
        return request({{"service", group}, {"op", op}, {"args", args}});
    }
    // The event a delivered script hands to the page.
    static json event_of(const std::string& script) {
        const std::string call = "window.__tessivar__.emit(";
        const size_t at = script.find(call);
        if (at == std::string::npos || !script.ends_with(")")) return nullptr;
        return json::parse(script.substr(at + call.size(), script.size() - at - call.size() - 1));
    }
    static json ok(const json& value) { return {{"ok", true}, {"value", value}}; }
    static json rejected(const json& error) { return {{"ok", false}, {"error", error}}; }
};

TEST_F(BridgeTest, EveryAcceptedOperationReachesItsOwnHandler) {
    // Each case sets the platform and configuration up so that its own handler
    // gives an answer (or a platform call) no other handler gives.
    using Setup = std::function<void(RecordingPlatform&, HostConfig&)>;
    struct Case {
        std::string group, op;
        json args;
        json reply;
        std::vector<std::string> calls;
        Setup setup = [](RecordingPlatform&, HostConfig&) {};
    };
    const auto only = [](bool WindowState::* flag) {
        return [flag](RecordingPlatform& p, HostConfig&) { p.window_state = {}, p.window_state.*flag = true; };
    };
    const std::vector<Case> cases{
        {"window", "scale_factor", {}, ok(1.75), {}, [](RecordingPlatform& p, HostConfig&) { p.factor = 1.75; }},
        {"window", "inner_position", {}, ok({{"x", 10}, {"y", 20}}), {}},
        {"window", "outer_position", {}, ok({{"x", 5}, {"y", 15}}), {}},
        {"window", "inner_size", {}, ok({{"width", 256}, {"height", 128}}), {}},
        {"window", "outer_size", {}, ok({{"width", 258}, {"height", 130}}), {}},
        {"window", "is_fullscreen", {}, ok(true), {}, only(&WindowState::fullscreen)},
        {"window", "is_minimized", {}, ok(true), {}, only(&WindowState::minimized)},
        {"window", "is_maximized", {}, ok(true), {}, only(&WindowState::maximized)},
        {"window", "is_visible", {}, ok(true), {}, only(&WindowState::visible)},
        {"window",
         "is_decorated",
         {},
         ok(true),
         {},
         [](RecordingPlatform&, HostConfig& c) { c.window.decorations = true; }},
        {"window",
         "is_resizable",
         {},
         ok(true),
         {},
         [](RecordingPlatform&, HostConfig& c) { c.window.resizable = true; }},
        {"window", "title", {}, ok("Lens"), {}, [](RecordingPlatform&, HostConfig& c) { c.window.title = "Lens"; }},
        {"window", "theme", {}, ok("dark"), {}},
        {"window", "current_monitor", {}, ok(monitor_json(shell.all_monitors[0])), {}},
        {"window", "primary_monitor", {}, ok(monitor_json(shell.all_monitors[1])), {}},
        {"window",
         "available_monitors",
         {},
         ok({monitor_json(shell.all_monitors[0]), monitor_json(shell.all_monitors[1])}),
         {}},
        {"window", "show", {}, ok(nullptr), {"show"}},
        {"window", "hide", {}, ok(nullptr), {"hide"}},
        {"window", "set_size", {{"width", 300}, {"height", 100}}, ok(nullptr), {"size 300x100"}},
        {"window", "set_position", {{"x", -4}, {"y", 9}}, ok(nullptr), {"position -4,9"}},
        {"window", "set_ignore_cursor_events", {{"ignore", true}}, ok(nullptr), {"ignore on"}},
        {"global_shortcut", "register", {{"shortcut", "Ctrl+Alt+A"}}, ok(nullptr), {"grab 1 6+A"}},
        {"global_shortcut",
         "register_all",
         {{"shortcuts", {"Alt+B", "Shift+F24"}}},
         ok(nullptr),
         {"grab 1 4+B", "grab 2 1+F24"}},
        {"global_shortcut", "unregister", {{"shortcut", "Ctrl+Alt+A"}}, ok(nullptr), {}},
        {"global_shortcut", "unregister_all", {}, ok(nullptr), {}},
        {"global_shortcut", "is_registered", {{"shortcut", "Ctrl+Alt+A"}}, ok(false), {}},
        {"shell", "open", {{"path", "https://example.org"}}, ok(nullptr), {"open https://example.org"}},
        {"event", "listen", {{"event", "ping"}}, ok(1), {}},
        {"event", "unlisten", {{"event", "ping"}, {"id", 1}}, ok(nullptr), {}},
        {"event", "emit", {{"event", "ping"}}, ok(nullptr), {}},
        {"app", "version", {}, ok("1.3.0"), {}},
        {"app", "name", {}, ok("Tessivar"), {}},
        {"app", "shell_version", {}, ok("test shell"), {}},
        {"notification", "is_permission_granted", {}, ok(true), {}},
        {"notification", "request_permission", {}, ok("granted"), {}},
    };

    std::set<std::pair<std::string, std::string>> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group + "." + c.op);
        RecordingPlatform platform;
        HostConfig fresh;
        c.setup(platform, fresh);
        Bridge own{platform, fresh, commands};
        EXPECT_TRUE(service_permitted(c.group, c.op));
        const json message{{"service", c.group}, {"op", c.op}, {"args", c.args.is_null() ? json::object() : c.args}};
        EXPECT_EQ(json::parse(own.handle(page_origin, message.dump())), c.reply);
        EXPECT_EQ(platform.calls, c.calls);
        covered.emplace(c.group, c.op);
    }
    std::set<std::pair<std::string, std::string>> table;
    for (const ServiceEntry& entry : service_table()) table.emplace(entry.group, entry.op);
    EXPECT_EQ(covered, table) << "every entry of the service table has its case here";
    EXPECT_EQ(table.size(), service_table().size()) << "no entry twice";
}

TEST(ServiceList, ThePagesFakeHostPermitsExactlyTheTablesServices) {
    json expected = json::array();
    for (const ServiceEntry& entry : service_table())
        expected.push_back(std::string(entry.group) + "." + std::string(entry.op));
    EXPECT_EQ(json::parse(page_service_list), expected) << "page/src/shell/services.json should read:\n"
                                                        << expected.dump(2);
}

TEST_F(BridgeTest, RejectsCommandNamesOutsideTheTableRepeatingThemAsReceived) {
    for (std::string name : {"Get_mouse_location", "get_mouse_location ", "", "update-screenshot", "gét"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(request({{"command", name}, {"args", {{"x", 1}}}}), rejected("command " + name + " not found"));
    }
}

TEST_F(BridgeTest, AnswersEachCommandWhateverTheArguments) {
    for (const json& args : {json::object(), json{{"a", 1}}, json::array({1, 2}), json("text")}) {
        SCOPED_TRACE(args.dump());
        EXPECT_EQ(request({{"command", "get_screenshot_path"}, {"args", args}}), ok(screenshot_path));
        EXPECT_EQ(request({{"command", "get_mouse_location"}, {"args", args}}), ok("-1920;7"));
    }
    EXPECT_EQ(captures, 0);
    EXPECT_EQ(request({{"command", "update_screenshot"}, {"args", json::object()}}), ok(screenshot_path));
    EXPECT_EQ(captures, 1);
    // The path travels as a JSON string: each backslash doubled, the letter as UTF-8.
    EXPECT_NE(bridge.handle(page_origin, R"({"command":"get_screenshot_path"})").find("C:\\\\Users\\\\Zo\xC3\xAB\\\\"),
              std::string::npos);
}

TEST_F(BridgeTest, RefusesOperationsOutsideTheAcceptedSetAndChangesNothing) {
    const std::vector<std::pair<std::string, std::string>> refused{
        {"window", "create"}, {"window", "set_title"},    {"window", "close"}, {"window", "maximize"},
        {"shell", "execute"}, {"shell", "stdin_write"},   {"shell", "kill"},   {"app", "show"},
        {"app", "hide"},      {"notification", "notify"}, {"fs", "read_file"}, {"http", "fetch"}};
    for (const auto& [group, op] : refused) {
        EXPECT_EQ(service(group, op, {{"title", "x"}}), rejected("not permitted: " + group + "." + op));
    }
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(BridgeTest, RefusesEverySenderButThePagesOwnOrigin) {
    for (std::string origin : {"", "http://localhost", "asset://localhost", "tessivar://localhost.evil"}) {
        EXPECT_EQ(request({{"service", "window"}, {"op", "show"}}, origin),
                  rejected("not permitted: requests from " + origin));
    }
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(BridgeTest, AnswersMalformedRequestsWithoutActing) {
    for (std::string text : {"", "[]", "{", "{\"command\": 5}", "{\"service\": \"window\"}", "\"show\""}) {
        EXPECT_EQ(json::parse(bridge.handle(page_origin, text)), rejected("malformed request")) << text;
    }
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(BridgeTest, ConvertsLogicalSizesAndPositionsRoundingHalvesAwayFromZero) {
    struct Case {
        double factor;
        json args;
        std::string op, call;
    };
    const std::vector<Case> cases{
        {1.0, {{"width", 256}, {"height", 128}}, "set_size", "size 256x128"},
        {1.25, {{"width", 384}, {"height", 192}}, "set_size", "size 480x240"},
        {1.5, {{"width", 256.5}, {"height", 128.3}}, "set_size", "size 385x192"},
        {1.0, {{"x", 100.5}, {"y", -60.5}}, "set_position", "position 101,-61"},
        {1.25, {{"x", -442.2}, {"y", 2.2}}, "set_position", "position -553,3"},
    };
    for (const Case& c : cases) {
        shell.factor = c.factor;
        shell.calls.clear();
        EXPECT_EQ(service("window", c.op, c.args), ok(nullptr));
        EXPECT_EQ(shell.calls, std::vector<std::string>{c.call});
    }
}

TEST_F(BridgeTest, RejectsSizesAndPositionsThatAreNotNumbers) {
    for (const json& args :
         {json{{"x", "1"}, {"y", 2}}, json{{"x", nullptr}, {"y", 2}}, json{{"y", 2}}, json{{"x", 1e300}, {"y", 0}}}) {
        EXPECT_FALSE(service("window", "set_position", args)["ok"].get<bool>()) << args;
    }
    EXPECT_FALSE(service("window", "set_size", {{"width", 0}, {"height", 10}})["ok"].get<bool>());
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(BridgeTest, ReportsMonitorsInPhysicalPixelsWithTheirScaleFactor) {
    EXPECT_EQ(service("window", "primary_monitor"), ok({{"name", "DUMMY1"},
                                                        {"position", {{"x", -1920}, {"y", 0}}},
                                                        {"size", {{"width", 1920}, {"height", 1080}}},
                                                        {"scale_factor", 1.25}}));
    shell.all_monitors[1].primary = false;  // none flagged: the first one
    EXPECT_EQ(service("window", "primary_monitor")["value"]["name"], "DUMMY0");
    shell.all_monitors.clear();
    EXPECT_EQ(service("window", "primary_monitor"), ok(nullptr));
    EXPECT_EQ(service("window", "title"), ok("Tessivar"));
    EXPECT_EQ(service("window", "theme"), ok("dark"));
    EXPECT_EQ(service("window", "show", {{"label", "other"}}), rejected("window not found: \"other\""));
}

TEST_F(BridgeTest, RegistersHotkeysOncePerCombinationAndDeliversEachPress) {
    EXPECT_EQ(service("global_shortcut", "register", {{"shortcut", "Ctrl+Alt+A"}}), ok(nullptr));
    EXPECT_EQ(service("global_shortcut", "register", {{"shortcut", "alt+ctrl+a"}}),
              rejected("hotkey already registered: alt+ctrl+a"));
    EXPECT_EQ(service("global_shortcut", "is_registered", {{"shortcut", "CTRL+ALT+A"}}), ok(true));
    EXPECT_EQ(shell.calls, std::vector<std::string>{"grab 1 6+A"});

    bridge.on_hotkey(1);
    bridge.on_hotkey(99);  // not ours: nothing
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(event_of(scripts[0]), (json{{"event", "global_shortcut"}, {"payload", "Ctrl+Alt+A"}}));

    EXPECT_EQ(service("global_shortcut", "unregister", {{"shortcut", "Ctrl+Alt+A"}}), ok(nullptr));
    EXPECT_EQ(service("global_shortcut", "is_registered", {{"shortcut", "Ctrl+Alt+A"}}), ok(false));
    EXPECT_EQ(shell.calls.back(), "release 1");
}

TEST_F(BridgeTest, AToggleRequestIsAPressOfTheToggleHotkeyAsThePageWroteIt) {
    EXPECT_FALSE(bridge.on_toggle_request());  // before the page registered it: nothing
    EXPECT_EQ(service("global_shortcut", "register", {{"shortcut", "Shift+Ctrl+B"}}), ok(nullptr));
    EXPECT_FALSE(bridge.on_toggle_request());
    EXPECT_TRUE(scripts.empty());
    EXPECT_EQ(service("global_shortcut", "register", {{"shortcut", "alt+CTRL+a"}}), ok(nullptr));
    EXPECT_TRUE(bridge.on_toggle_request());
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(event_of(scripts[0]), (json{{"event", "global_shortcut"}, {"payload", "alt+CTRL+a"}}));
}

TEST_F(BridgeTest, AGonePageTakesItsHotkeysAndListenersWithIt) {
    EXPECT_EQ(service("global_shortcut", "register", {{"shortcut", "Ctrl+Alt+A"}}), ok(nullptr));
    service("event", "listen", {{"event", "ping"}});
    bridge.forget_page();
    EXPECT_EQ(shell.calls.back(), "release 1");
    EXPECT_EQ(service("global_shortcut", "is_registered", {{"shortcut", "Ctrl+Alt+A"}}), ok(false));
    // The page loaded next registers the same combination again.
    EXPECT_EQ(service("global_shortcut", "register", {{"shortcut", "Ctrl+Alt+A"}}), ok(nullptr));
    EXPECT_EQ(shell.calls.back(), "grab 2 6+A");
    service("event", "emit", {{"event", "ping"}});
    EXPECT_TRUE(scripts.empty());
}

TEST_F(BridgeTest, RejectsAHotkeyTheSystemRefusesOrCannotRead) {
    shell.hotkey_taken = true;
    EXPECT_EQ(service("global_shortcut", "register", {{"shortcut", "Ctrl+Alt+A"}}),
              rejected("the hotkey is held by another program"));
    EXPECT_EQ(service("global_shortcut", "is_registered", {{"shortcut", "Ctrl+Alt+A"}}), ok(false));
    for (std::string text : {"Ctrl+Alt", "Ctrl++A", "Ctrl+A+B", "Ctrl+Alt+Ä"}) {
        EXPECT_FALSE(service("global_shortcut", "register", {{"shortcut", text}})["ok"].get<bool>()) << text;
    }
}

TEST_F(BridgeTest, EmitsEventsToListenersOnly) {
    EXPECT_EQ(service("event", "emit", {{"event", "ping"}, {"payload", 1}}), ok(nullptr));
    EXPECT_TRUE(scripts.empty());
    const json id = service("event", "listen", {{"event", "ping"}})["value"];
    service("event", "emit", {{"event", "ping"}, {"payload", {{"a", "</script>\")\u2028"}}}});
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(event_of(scripts[0]), (json{{"event", "ping"}, {"payload", {{"a", "</script>\")\u2028"}}}}));
    service("event", "unlisten", {{"event", "ping"}, {"id", id}});
    service("event", "emit", {{"event", "ping"}});
    EXPECT_EQ(scripts.size(), 1u);
}

TEST_F(BridgeTest, OpensOnlyAddressesTheShellOpenPatternAdmits) {
    EXPECT_EQ(service("shell", "open", {{"path", "https://example.org"}}), ok(nullptr));
    EXPECT_FALSE(service("shell", "open", {{"path", "file:///etc/passwd"}})["ok"].get<bool>());
    EXPECT_EQ(shell.calls, std::vector<std::string>{"open https://example.org"});
}

TEST_F(BridgeTest, AnswersApplicationFacts) {
    EXPECT_EQ(service("app", "version"), ok("1.3.0"));
    EXPECT_EQ(service("app", "name"), ok("Tessivar"));
    EXPECT_EQ(service("app", "shell_version"), ok("test shell"));
    EXPECT_EQ(service("notification", "is_permission_granted"), ok(true));
}

}  // namespace
}  // namespace tessivar
