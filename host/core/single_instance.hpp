#pragma once
// One running copy per user: the first start claims the program, a later one
// finds the claim taken and leaves. The platform decides what the claim is.
#include <memory>
#include <string_view>

#include "result.hpp"

namespace tessivar {

inline constexpr std::string_view already_running_message = "Tessivar is already running.";

// Held for the life of the process; the claim ends with it or with the
// process. Each platform derives what it holds.
class InstanceClaim {
public:
    virtual ~InstanceClaim() = default;
};

namespace platform {

// The claim, or null when a running copy of this user holds it.
Result<std::unique_ptr<InstanceClaim>> claim_single_instance();

}  // namespace platform
}  // namespace tessivar
