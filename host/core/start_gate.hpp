#pragma once
// What the program checks before anything else: its command line, then
// whether a copy of it already runs for this user.
#include <memory>
#include <optional>

#include "single_instance.hpp"

namespace tessivar {

struct StartDecision {
    std::optional<int> exit_status;        // set: end now with this status
    std::unique_ptr<InstanceClaim> claim;  // keep for the life of the process
};

// Prints what an option asks for, a usage error, or that another copy runs;
// sends the toggle request to the copy that runs.
// A claim that cannot be made at all lets the process go on without one.
StartDecision decide_start(int argc, const char* const* argv);

}  // namespace tessivar
