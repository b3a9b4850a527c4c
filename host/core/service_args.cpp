#include "service_args.hpp"

#include <cmath>

namespace tessivar {
namespace {

const nlohmann::json* member(const nlohmann::json& args, std::string_view key) {
    if (!args.is_object()) return nullptr;
    const auto found = args.find(key);
    return found == args.end() ? nullptr : &*found;
}

std::unexpected<Error> invalid(std::string_view key) { return fail("invalid argument: " + std::string(key)); }

}  // namespace

Result<std::string> text_arg(const nlohmann::json& args, std::string_view key) {
    const nlohmann::json* value = member(args, key);
    if (!value || !value->is_string()) return invalid(key);
    return value->get<std::string>();
}

Result<bool> flag_arg(const nlohmann::json& args, std::string_view key) {
    const nlohmann::json* value = member(args, key);
    if (!value || !value->is_boolean()) return invalid(key);
    return value->get<bool>();
}

Result<uint64_t> id_arg(const nlohmann::json& args, std::string_view key) {
    const nlohmann::json* value = member(args, key);
    if (!value || !value->is_number_unsigned()) return invalid(key);
    return value->get<uint64_t>();
}

Result<int64_t> physical_arg(const nlohmann::json& args, std::string_view key, double scale_factor) {
    constexpr double max_pixels = 1e9;
    const nlohmann::json* value = member(args, key);
    if (!value || !value->is_number()) return invalid(key);
    const double physical = value->get<double>() * scale_factor;
    if (!std::isfinite(physical) || std::fabs(physical) > max_pixels) return invalid(key);
    return std::llround(physical);
}

const nlohmann::json& optional_arg(const nlohmann::json& args, std::string_view key) {
    static const nlohmann::json absent;
    const nlohmann::json* value = member(args, key);
    return value ? *value : absent;
}

}  // namespace tessivar
