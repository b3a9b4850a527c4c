#include "sway_config.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace tessivar::wayland {
namespace {

std::string lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = char(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The first word of `text` and what follows it, trimmed.
std::pair<std::string_view, std::string_view> first_word(std::string_view text) {
    text = trimmed(text);
    const auto end = std::min(text.find_first_of(" \t"), text.size());
    return {text.substr(0, end), trimmed(text.substr(end))};
}

// A combination as a set of modifier bits and the key, lower-cased; nothing
// for a modifier sway does not know.
std::optional<std::pair<unsigned, std::string>> parsed_combination(std::string_view combination) {
    static const std::map<std::string, unsigned, std::less<>> modifiers{
        {"shift", 1}, {"caps", 2},  {"lock", 2},  {"ctrl", 4},   {"control", 4}, {"alt", 8},    {"mod1", 8},
        {"mod2", 16}, {"mod3", 32}, {"mod4", 64}, {"super", 64}, {"logo", 64},   {"mod5", 128},
    };
    unsigned mask = 0;
    for (;;) {
        const auto plus = combination.find('+');
        // A last "+" is the key itself, as in "ctrl++".
        if (plus == std::string_view::npos || plus + 1 == combination.size()) break;
        const auto found = modifiers.find(lower(combination.substr(0, plus)));
        if (found == modifiers.end()) return std::nullopt;
        mask |= found->second;
        combination.remove_prefix(plus + 1);
    }
    if (combination.empty()) return std::nullopt;
    return std::pair{mask, lower(combination)};
}

// `word` with every variable replaced, longest name first, as sway does.
std::string expanded(std::string_view word, const std::map<std::string, std::string, std::greater<>>& variables) {
    std::string text(word);
    for (size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + 1))
        for (const auto& [name, value] : variables)  // greater<>: "$modifier" before "$mod"
            if (text.compare(at, name.size(), name) == 0) {
                text.replace(at, name.size(), value);
                break;
            }
    return text;
}

}  // namespace

std::optional<std::string> sway_config_binding(std::string_view config, std::string_view combination) {
    const auto wanted = parsed_combination(combination);
    if (!wanted) return std::nullopt;
    std::map<std::string, std::string, std::greater<>> variables;
    enum class Block { binding, other };
    std::vector<Block> blocks;
    std::optional<std::string> command_bound;  // the last binding counts, as in sway
    std::string line;
    while (!config.empty()) {
        const auto end = std::min(config.find('\n'), config.size());
        std::string_view part = config.substr(0, end);
        config.remove_prefix(std::min(end + 1, config.size()));
        // A backslash at the end continues the line.
        if (!part.empty() && part.back() == '\\') {
            line += part.substr(0, part.size() - 1);
            continue;
        }
        line += part;
        const std::string whole = std::move(line);
        line.clear();
        std::string_view text = trimmed(whole);
        if (text.empty() || text.front() == '#') continue;
        if (text == "}") {
            if (!blocks.empty()) blocks.pop_back();
            continue;
        }
        auto [command, rest] = first_word(text);
        const bool opens = text.back() == '{';
        const bool in_binding_block = !blocks.empty() && blocks.back() == Block::binding && blocks.size() == 1;
        if (!blocks.empty() && !in_binding_block) {
            if (opens) blocks.push_back(Block::other);
            continue;
        }
        if (in_binding_block) {
            rest = text;
        } else if (command == "set") {
            const auto [name, value] = first_word(rest);
            if (name.starts_with('$')) variables[std::string(name)] = std::string(value);
            continue;
        } else if (command != "bindsym") {
            if (opens) blocks.push_back(Block::other);
            continue;
        }
        auto [word, bound] = first_word(rest);
        while (word.starts_with("--")) std::tie(word, bound) = first_word(bound);
        if (word == "{") {
            blocks.push_back(Block::binding);
            continue;
        }
        if (parsed_combination(expanded(word, variables)) == wanted) command_bound = std::string(bound);
    }
    return command_bound;
}

}  // namespace tessivar::wayland
