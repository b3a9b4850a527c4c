#include "permission_gate.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace tessivar {
namespace {

using Service = std::pair<std::string_view, std::string_view>;

constexpr std::array accepted{
    Service{"window", "scale_factor"},
    Service{"window", "inner_position"},
    Service{"window", "outer_position"},
    Service{"window", "inner_size"},
    Service{"window", "outer_size"},
    Service{"window", "is_fullscreen"},
    Service{"window", "is_minimized"},
    Service{"window", "is_maximized"},
    Service{"window", "is_decorated"},
    Service{"window", "is_resizable"},
    Service{"window", "is_visible"},
    Service{"window", "title"},
    Service{"window", "current_monitor"},
    Service{"window", "primary_monitor"},
    Service{"window", "available_monitors"},
    Service{"window", "theme"},
    Service{"window", "show"},
    Service{"window", "hide"},
    Service{"window", "set_size"},
    Service{"window", "set_position"},
    Service{"window", "set_ignore_cursor_events"},
    Service{"global_shortcut", "register"},
    Service{"global_shortcut", "register_all"},
    Service{"global_shortcut", "unregister"},
    Service{"global_shortcut", "unregister_all"},
    Service{"global_shortcut", "is_registered"},
    Service{"shell", "open"},
    Service{"event", "listen"},
    Service{"event", "unlisten"},
    Service{"event", "emit"},
    Service{"app", "version"},
    Service{"app", "name"},
    Service{"app", "shell_version"},
    Service{"notification", "is_permission_granted"},
    Service{"notification", "request_permission"},
};

}  // namespace

bool service_permitted(std::string_view group, std::string_view op) {
    return std::ranges::find(accepted, Service{group, op}) != accepted.end();
}

}  // namespace tessivar
