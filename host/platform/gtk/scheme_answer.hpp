#pragma once
// A custom scheme's answer to the web view, as both of the page's schemes
// (and the benchmarks' bare peer) give it.
#include <webkit2/webkit2.h>

#include "asset_server.hpp"

namespace tessivar::gtk {

// Finishes `request` with the response's status, headers and body; the body
// is read whole in one dispatch.
void answer_scheme_request(WebKitURISchemeRequest* request, HttpResponse response);

}  // namespace tessivar::gtk
