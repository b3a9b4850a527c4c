#pragma once
// Requests over a message channel that carries no replies of its own (the
// Windows web view's): the page wraps each request as {"id": N, "request": R}
// and the answer goes back as {"id": N, "reply": REPLY}, so that the page can
// match answers to requests whatever order they arrive in. Host events share
// the channel as {"event": NAME, "payload": V}.
#include <functional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace tessivar {

// Unwraps `message`, passes its request (as JSON text) to `handle` and wraps
// the reply `handle` returns. A message of any other shape is refused with a
// reply when it carries a numeric id; without one there is nobody to answer,
// and the error describes the message for the log.
Result<std::string> answer_enveloped(std::string_view message,
                                     const std::function<std::string(std::string_view request_json)>& handle);

}  // namespace tessivar
