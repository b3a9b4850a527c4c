#pragma once
// Start-up of a shell, step by step in `main`: a part that cannot be built
// ends the process before the event loop runs.
#include <utility>

#include "result.hpp"

namespace tessivar {

// Writes "shell application failed to run: " and the error's description to
// stderr and ends as fatal does (the exit undos, status 101).
[[noreturn]] void shell_failed(const Error& error);

template <class T>
T built(Result<T> part) {
    if (!part) shell_failed(part.error());
    return std::move(*part);
}

inline void built(const Result<void>& step) {
    if (!step) shell_failed(step.error());
}

}  // namespace tessivar
