#include "message_envelope.hpp"

#include <nlohmann/json.hpp>

namespace tessivar {
namespace {

using nlohmann::json;

constexpr size_t quoted_length = 200;  // of an unanswerable message, in the log

std::string enveloped(const json& id, const std::string& reply_json) {
    return R"({"id":)" + id.dump() + R"(,"reply":)" + reply_json + "}";
}

}  // namespace

Result<std::string> answer_enveloped(std::string_view message,
                                     const std::function<std::string(std::string_view request_json)>& handle) {
    const json parsed = json::parse(message, nullptr, false);
    const bool has_id = parsed.is_object() && parsed.contains("id") && parsed["id"].is_number_integer();
    if (!has_id) {
        std::string quoted(message.substr(0, quoted_length));
        if (message.size() > quoted_length) quoted += "…";
        return fail("a page message without a request id: " + quoted);
    }
    const json& id = parsed["id"];
    if (!parsed.contains("request") || !parsed["request"].is_object())
        return enveloped(id, R"({"ok":false,"error":"malformed message"})");
    return enveloped(id, handle(parsed["request"].dump(-1, ' ', false, json::error_handler_t::replace)));
}

}  // namespace tessivar
