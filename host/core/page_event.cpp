#include "page_event.hpp"

#include "json_text.hpp"

namespace tessivar {

std::string page_event_json(std::string_view name, const nlohmann::json& payload) {
    return json_text({{"event", std::string(name)}, {"payload", payload}});
}

std::string page_event_script(std::string_view name, const nlohmann::json& payload) {
    // JSON text is a JavaScript expression (U+2028 and U+2029 included since
    // ES2019), so the payload cannot break out of the call.
    return "window.__tessivar__ && window.__tessivar__.emit(" + page_event_json(name, payload) + ")";
}

}  // namespace tessivar
