#include "scheme_answer.hpp"

#include <string>
#include <utility>

#include "body_stream.hpp"
#include "glib_handle.hpp"

namespace tessivar::gtk {

void answer_scheme_request(WebKitURISchemeRequest* request, HttpResponse response) {
    auto* body = new std::string(std::move(response.body));
    glib::GBytesPtr bytes{g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, body)};
    glib::GObjectPtr<GInputStream> stream{body_stream_new(bytes.get())};
    glib::GObjectPtr<WebKitURISchemeResponse> reply{webkit_uri_scheme_response_new(stream.get(), gint64(body->size()))};
    webkit_uri_scheme_response_set_status(reply.get(), guint(response.status), nullptr);
    if (!response.media_type.empty())
        webkit_uri_scheme_response_set_content_type(reply.get(), response.media_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

}  // namespace tessivar::gtk
