#include "permission_gate.hpp"

#include "services.hpp"

namespace tessivar {

bool service_permitted(std::string_view group, std::string_view op) { return find_service(group, op) != nullptr; }

}  // namespace tessivar
