// The request envelope of the Windows message channel: every message with an
// id is answered under that id; one without is reported, never answered.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "message_envelope.hpp"

namespace tessivar {
namespace {

using nlohmann::json;

struct Case {
    const char* name;
    std::string message;
    std::string handled;  // the request handed on, empty if none
    std::string answer;   // the reply posted back, empty if none
};

TEST(MessageEnvelope, AnswersUnderTheRequestsIdOrRefuses) {
    const std::vector<Case> cases = {
        {"a command", R"({"id":1,"request":{"command":"get_mouse_location","args":{}}})",
         R"({"args":{},"command":"get_mouse_location"})", R"({"id":1,"reply":{"ok":true,"value":"seen"}})"},
        {"a large id, members in any order",
         R"({"request":{"service":"window","op":"show","args":{}},"id":9007199254740991})",
         R"({"args":{},"op":"show","service":"window"})",
         R"({"id":9007199254740991,"reply":{"ok":true,"value":"seen"}})"},
        {"an id without a request", R"({"id":7})", "", R"({"id":7,"reply":{"ok":false,"error":"malformed message"}})"},
        {"a request that is not an object", R"({"id":8,"request":"get_mouse_location"})", "",
         R"({"id":8,"reply":{"ok":false,"error":"malformed message"}})"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> handled;
        const auto answer = answer_enveloped(c.message, [&](std::string_view request) {
            handled.emplace_back(request);
            return std::string(R"({"ok":true,"value":"seen"})");
        });
        ASSERT_TRUE(answer) << c.name << ": " << answer.error().description;
        EXPECT_EQ(*answer, c.answer) << c.name;
        EXPECT_EQ(json::parse(*answer), json::parse(c.answer)) << c.name;
        EXPECT_EQ(handled, c.handled.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.handled})
            << c.name;
    }
}

TEST(MessageEnvelope, ReportsAMessageWithoutAnIdAndAnswersNothing) {
    for (std::string message : {std::string("not json"), std::string("\"text\""), std::string(R"({"request":{}})"),
                                std::string(R"({"id":"1","request":{}})"), std::string(R"({"id":1.5,"request":{}})"),
                                std::string(300, 'x')}) {
        bool handled = false;
        const auto answer = answer_enveloped(message, [&](std::string_view) {
            handled = true;
            return std::string("{}");
        });
        ASSERT_FALSE(answer) << message;
        EXPECT_FALSE(handled) << message;
        EXPECT_TRUE(answer.error().description.starts_with("a page message without a request id: ")) << message;
        EXPECT_LT(answer.error().description.size(), 260u) << "long messages are cut for the log";
    }
}

}  // namespace
}  // namespace tessivar
