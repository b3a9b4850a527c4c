#pragma once
// Events for the page. Every transport (WebKitGTK, WebView2) runs exactly the
// script built here, so the page sees the same event whatever the platform.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessivar {

// {"event": NAME, "payload": VALUE}, as the page's bridge client reads it.
std::string page_event_json(std::string_view name, const nlohmann::json& payload);

// window.__tessivar__.emit(EVENT), guarded so that a page not yet booted (or
// a document of another origin) ignores the event instead of throwing.
std::string page_event_script(std::string_view name, const nlohmann::json& payload);

}  // namespace tessivar
