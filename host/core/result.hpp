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
