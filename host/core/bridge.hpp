#pragma once
// The page's requests, whatever web view carries them: host commands go to
// dispatch_command, shell services through the service table to the
// platform. Every request gets exactly one reply, {"ok": true, "value": V} or
// {"ok": false, "error": V}; a failure is an answer, never an exception.
//
// A transport (WebKitGTK's script message handler, WebView2's message
// channel) plugs in with two calls:
//   - each page message: reply = bridge.handle(sender_origin, message_json),
//     and the reply text goes back to the page's pending call;
//   - once, when the web view exists: bridge.connect_page(deliver_event), which
//     the bridge uses to deliver events (page_event.hpp).
#include <cstdint>
#include <string>
#include <string_view>

#include "commands.hpp"
#include "host_config.hpp"
#include "services.hpp"
#include "shell_platform.hpp"

namespace tessivar {

class Bridge {
public:
    Bridge(ShellPlatform& platform, const HostConfig& config, const CommandHost& commands = system_command_host())
        : platform_(platform), config_(config), commands_(commands) {}
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // `origin` is the origin of the document that sent the request, as the
    // web view reports it; only the page's own origin is served.
    std::string handle(std::string_view origin, std::string_view request_json);

    void connect_page(PageEventSink deliver_event) { deliver_event_ = std::move(deliver_event); }

    // The platform calls this once per press of a registered hotkey.
    void on_hotkey(uint32_t id);

    // A toggle request from outside (`tessivar --toggle`): as if the toggle
    // hotkey was pressed. False, and nothing happens, until the page has
    // registered it.
    bool on_toggle_request();
    // Whether a toggle request would reach the page now (its toggle hotkey
    // is registered).
    bool accepts_toggle() const;

    // The page's document is gone (its web process ended): the hotkeys and
    // listeners it registered go with it, so the page loaded next can
    // register the same again.
    void forget_page();

private:
    ShellPlatform& platform_;
    const HostConfig& config_;
    const CommandHost& commands_;
    ServiceState state_;
    PageEventSink deliver_event_;
};

}  // namespace tessivar
