#pragma once
// One running copy per user: the first start claims the program, a later one
// finds the claim taken and leaves. The platform decides what the claim is.
#include <memory>
#include <optional>
#include <string_view>

#include "result.hpp"

namespace tessivar {

inline constexpr std::string_view already_running_message = "Tessivar is already running.";

// Held for the life of the process; the claim ends with it or with the process.
class InstanceClaim {
public:
    struct Native;  // defined by the platform
    explicit InstanceClaim(std::unique_ptr<Native> native);
    InstanceClaim(InstanceClaim&&) noexcept;
    InstanceClaim& operator=(InstanceClaim&&) noexcept;
    ~InstanceClaim();

private:
    std::unique_ptr<Native> native_;
};

namespace platform {

// The claim, or nothing when a running copy of this user holds it.
Result<std::optional<InstanceClaim>> claim_single_instance();

}  // namespace platform
}  // namespace tessivar
