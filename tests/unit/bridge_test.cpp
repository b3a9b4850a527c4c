// Page requests through the bridge: commands, the permission gate, window
// services with the logical-to-physical rounding, hotkeys and events, against
// a shell that records what it is asked.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "bridge.hpp"
#include "host_config.hpp"
#include "screenshot.hpp"

namespace tessivar {
namespace {

using nlohmann::json;

class RecordingShell final : public Shell {
public:
    std::vector<std::string> calls;
    std::vector<std::string> delivered;
    double factor = 1.0;
    bool hotkey_taken = false;

    double scale_factor() override { return factor; }
    PhysicalPoint inner_position() override { return {10, 20}; }
    PhysicalPoint outer_position() override { return {10, 20}; }
    PhysicalSize inner_size() override { return {256, 128}; }
    PhysicalSize outer_size() override { return {256, 128}; }
    bool is_fullscreen() override { return false; }
    bool is_minimized() override { return false; }
    bool is_maximized() override { return false; }
    bool is_decorated() override { return false; }
    bool is_resizable() override { return false; }
    bool is_visible() override { return true; }
    std::string title() override { return "Tessivar"; }
    Theme theme() override { return Theme::dark; }
    Result<void> show() override { return record("show"); }
    Result<void> hide() override { return record("hide"); }
    Result<void> set_inner_size(PhysicalSize s) override {
        return record("size " + std::to_string(s.width) + "x" + std::to_string(s.height));
    }
    Result<void> set_outer_position(PhysicalPoint p) override {
        return record("position " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    Result<void> set_ignore_cursor_events(bool ignore) override {
        return record(std::string("ignore ") + (ignore ? "on" : "off"));
    }
    std::optional<MonitorInfo> current_monitor() override {
        return MonitorInfo{"DUMMY1", {-1920, 0}, {1920, 1080}, 1.25};
    }
    std::optional<MonitorInfo> primary_monitor() override { return std::nullopt; }
    std::vector<MonitorInfo> available_monitors() override { return {*current_monitor()}; }
    Result<void> grab_hotkey(uint32_t id, const Hotkey& hotkey) override {
        if (hotkey_taken) return fail("the hotkey is held by another program");
        return record("grab " + std::to_string(id) + " " + std::to_string(hotkey.modifiers) + "+" + hotkey.key);
    }
    void release_hotkey(uint32_t id) override { record("release " + std::to_string(id)); }
    Result<void> open_address(const std::string& address) override { return record("open " + address); }
    void deliver_to_page(const std::string& event_json) override { delivered.push_back(event_json); }
    std::string shell_version() override { return "test shell"; }

private:
    Result<void> record(std::string call) {
        calls.push_back(std::move(call));
        return {};
    }
};

class BridgeTest : public testing::Test {
protected:
    RecordingShell shell;
    Bridge bridge{shell};

    json request(const json& message, std::string_view origin = page_origin) {
        return json::parse(bridge.handle(origin, message.dump()));
    }
    json service(std::string_view group, std::string_view op, const json& args = json::object()) {
        return request({{"service", group}, {"op", op}, {"args", args}});
    }
    static json ok(const json& value) { return {{"ok", true}, {"value", value}}; }
    static json rejected(const json& error) { return {{"ok", false}, {"error", error}}; }
};

TEST_F(BridgeTest, RejectsCommandNamesOutsideTheTableRepeatingThemAsReceived) {
    for (std::string name : {"Get_mouse_location", "get_mouse_location ", "", "update-screenshot", "gét"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(request({{"command", name}, {"args", {{"x", 1}}}}), rejected("command " + name + " not found"));
    }
}

TEST_F(BridgeTest, AnswersTheScreenshotPathWhateverTheArguments) {
    for (const json& args : {json::object(), json{{"a", 1}}, json::array({1, 2}), json("text")}) {
        EXPECT_EQ(request({{"command", "get_screenshot_path"}, {"args", args}}), ok(last_screenshot_path()));
    }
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
    EXPECT_EQ(service("window", "current_monitor"), ok({{"name", "DUMMY1"},
                                                        {"position", {{"x", -1920}, {"y", 0}}},
                                                        {"size", {{"width", 1920}, {"height", 1080}}},
                                                        {"scale_factor", 1.25}}));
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
    ASSERT_EQ(shell.delivered.size(), 1u);
    EXPECT_EQ(json::parse(shell.delivered[0]), (json{{"event", "global_shortcut"}, {"payload", "Ctrl+Alt+A"}}));

    EXPECT_EQ(service("global_shortcut", "unregister", {{"shortcut", "Ctrl+Alt+A"}}), ok(nullptr));
    EXPECT_EQ(service("global_shortcut", "is_registered", {{"shortcut", "Ctrl+Alt+A"}}), ok(false));
    EXPECT_EQ(shell.calls.back(), "release 1");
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
    EXPECT_TRUE(shell.delivered.empty());
    const json id = service("event", "listen", {{"event", "ping"}})["value"];
    service("event", "emit", {{"event", "ping"}, {"payload", {{"a", "</script>\""}}}});
    ASSERT_EQ(shell.delivered.size(), 1u);
    EXPECT_EQ(json::parse(shell.delivered[0]), (json{{"event", "ping"}, {"payload", {{"a", "</script>\""}}}}));
    service("event", "unlisten", {{"event", "ping"}, {"id", id}});
    service("event", "emit", {{"event", "ping"}});
    EXPECT_EQ(shell.delivered.size(), 1u);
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
