#pragma once
// One error vocabulary for the host: failures are values until the edge that
// decides they are fatal.
#include <expected>
#include <string>
#include <utility>

namespace tessivar {

struct Error {
    std::string description;
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string description) {
    return std::unexpected<Error>(Error{std::move(description)});
}

}  // namespace tessivar

// TRY(expression): the value of a successful Result; a failed one returns its
// error from the enclosing function, as `if (!r) return std::unexpected(...)`
// would by hand. A GNU statement expression (GCC, Clang and mingw-w64 all have
// it), as a function cannot return from its caller.
#define TRY(...)                                                                                    \
    ({                                                                                              \
        auto&& tessivar_try_result_ = (__VA_ARGS__);                                                \
        if (!tessivar_try_result_) return std::unexpected(std::move(tessivar_try_result_).error()); \
        std::move(tessivar_try_result_).value();                                                    \
    })
