#pragma once
// The host's one way of writing JSON text.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessivar {

// Compact JSON text. Strings come from the page unchecked; invalid UTF-8 is
// replaced (U+FFFD) rather than turned into an exception.
std::string json_text(const nlohmann::json& value);

// `text` as one JSON string value.
std::string json_string(std::string_view text);

}  // namespace tessivar
