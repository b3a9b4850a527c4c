#include "sway_bindings.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "dead_ends.hpp"
#include "no_desktop_hotkeys.hpp"
#include "sway_config.hpp"
#include "sway_ipc.hpp"
#include "wayland_config.hpp"

namespace tessivar::wayland {
namespace {

TEST(SwayBindings, EveryKindOfKeyGetsTheNameSwayKnowsItBy) {
    const std::pair<const char*, const char*> cases[] = {
        {"Ctrl+Alt+A", "ctrl+alt+a"},
        {"Shift+Super+Z", "shift+mod4+z"},
        {"Alt+Shift+Ctrl+7", "ctrl+alt+shift+7"},
        {"Ctrl+F1", "ctrl+F1"},
        {"F24", "F24"},
        {"Ctrl+Space", "ctrl+space"},
        {"Alt+Enter", "alt+Return"},
        {"Ctrl+PageUp", "ctrl+Prior"},
        {"Ctrl+PageDown", "ctrl+Next"},
        {"Ctrl+Right", "ctrl+Right"},
    };
    for (const auto& [text, name] : cases) {
        const auto hotkey = parse_hotkey(text);
        ASSERT_TRUE(hotkey) << text;
        EXPECT_EQ(sway_key_combination(*hotkey), name) << text;
    }
}

TEST(SwayConfig, FindsTheDefaultModesBindingAsSwayReadsIt) {
    struct Case {
        const char* config;
        std::optional<std::string> command;
    };
    const Case cases[] = {
        {"bindsym ctrl+alt+a exec foot", "exec foot"},
        {"  bindsym Control+Mod1+A exec foot -e top  ", "exec foot -e top"},
        {"bindsym Alt+Ctrl+a exec one\nbindsym ctrl+alt+a exec two", "exec two"},
        {"set $mod Mod1\nset $modifier Mod4\nbindsym Ctrl+$mod+a exec x", "exec x"},
        {"set $mod Mod4\nbindsym $mod+a exec x", std::nullopt},
        {"bindsym --release --to-code ctrl+alt+a exec x", "exec x"},
        {"bindsym --no-warn {\n  ctrl+alt+a exec x\n  ctrl+alt+b exec y\n}", "exec x"},
        {"bindsym ctrl+alt+a \\\n    exec x", "exec x"},
        {"# bindsym ctrl+alt+a exec x", std::nullopt},
        {"mode \"resize\" {\n  bindsym ctrl+alt+a exec x\n}", std::nullopt},
        {"mode \"resize\" {\n  bindsym {\n    ctrl+alt+a exec x\n  }\n}\nbindsym ctrl+alt+b exec y", std::nullopt},
        {"bar {\n  bindsym ctrl+alt+a exec x\n}\nbindsym ctrl+alt+a exec y", "exec y"},
        {"bindsym ctrl+shift+alt+a exec x", std::nullopt},
        {"bindsym ctrl+a exec x", std::nullopt},
        {"bindsym ctrl+alt+ab exec x", std::nullopt},
        {"bindsym hyper+ctrl+alt+a exec x", std::nullopt},
        {"bindcode ctrl+alt+38 exec x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [config, command] : cases) EXPECT_EQ(sway_config_binding(config, "ctrl+alt+a"), command) << config;
    EXPECT_EQ(sway_config_binding("bindsym Mod4+Prior exec x", "mod4+Prior"), "exec x");
    EXPECT_EQ(sway_config_binding("bindsym ctrl++ exec x", "ctrl++"), "exec x");
}

TEST(NoDesktopHotkeys, SayTheDeadEndOnceAndBindNothing) {
    NoDesktopHotkeys hotkeys;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(hotkeys.grab(1, *parse_hotkey("Ctrl+Alt+A")));
    EXPECT_TRUE(hotkeys.grab(2, *parse_hotkey("Ctrl+Alt+B")));
    hotkeys.release(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), dead_end_message(DeadEnd::no_desktop_hotkeys) + "\n");
}

TEST(SwayIpc, ASwayThatNeverAnswersFailsAtTheDeadline) {
    // A socket that takes the connection and the question and says nothing.
    const auto path = std::filesystem::temp_directory_path() / ("tessivar-silent-sway-" + std::to_string(getpid()));
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listening, 1), 0);
    const auto start = std::chrono::steady_clock::now();
    const auto answer = SwayIpc(path).config();
    const auto waited = std::chrono::steady_clock::now() - start;
    close(listening);
    std::filesystem::remove(path);
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.error().description.find("did not answer"), std::string::npos) << answer.error().description;
    EXPECT_GE(waited, std::chrono::milliseconds(sway_answer_timeout_ms));
    EXPECT_LT(waited, std::chrono::milliseconds(sway_answer_timeout_ms) * 3);
}

TEST(SwayBindings, ASwaySocketThatIsNotThereIsAFailure) {
    SwayBindings bindings("/nonexistent/sway-ipc.sock");
    const auto bound = bindings.grab(1, *parse_hotkey("Ctrl+Alt+A"));
    ASSERT_FALSE(bound);
    EXPECT_NE(bound.error().description.find("cannot reach sway"), std::string::npos);
}

}  // namespace
}  // namespace tessivar::wayland
