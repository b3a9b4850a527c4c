#pragma once
// Reading a service's arguments: a missing or mistyped member is a failure
// naming it, never an exception.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "result.hpp"

namespace tessivar {

Result<std::string> text_arg(const nlohmann::json& args, std::string_view key);
Result<bool> flag_arg(const nlohmann::json& args, std::string_view key);
Result<uint64_t> id_arg(const nlohmann::json& args, std::string_view key);

// A length in logical pixels as physical pixels at `scale_factor`, halves
// rounded away from zero; finite and within a billion pixels.
Result<int64_t> physical_arg(const nlohmann::json& args, std::string_view key, double scale_factor);

// The member `key`, or null when absent.
const nlohmann::json& optional_arg(const nlohmann::json& args, std::string_view key);

}  // namespace tessivar
