#include "scheme_handler.h"

#include <string>
#include <utility>

#include "gobject_ptr.h"

namespace platform::detail {
namespace {

// One request on its way through a worker. The worker touches only `url` and `answer`; the
// GObjects are referenced and released on the main thread.
struct PendingRequest {
  GObjectPtr<WebKitURISchemeRequest> request;
  GWeakRef view;  // the requesting web view, cleared when it goes
  std::string url;
  LocalAnswer answer;

  PendingRequest(WebKitURISchemeRequest* request_in, std::string url_in)
      : request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request_in))), url(std::move(url_in)) {
    g_weak_ref_init(&view, webkit_uri_scheme_request_get_web_view(request_in));
  }
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;
  ~PendingRequest() { g_weak_ref_clear(&view); }
};

gboolean finish_on_main(gpointer data) {
  auto* pending = static_cast<PendingRequest*>(data);
  if (GObjectPtr<GObject> view{static_cast<GObject*>(g_weak_ref_get(&pending->view))}) {
    finish_scheme_request(pending->request.get(), pending->answer);
  }
  return G_SOURCE_REMOVE;
}

void delete_pending(gpointer data) {
  delete static_cast<PendingRequest*>(data);
}

}  // namespace

void answer_scheme_request(WebKitURISchemeRequest* request, const LocalAnswerFn& answer,
                           WorkerPool& workers) {
  const char* url = webkit_uri_scheme_request_get_uri(request);
  if (url == nullptr) {
    finish_scheme_request(request, bad_request_answer());
    return;
  }
  auto* pending = new PendingRequest(request, url);
  GMainContext* main_context = g_main_context_default();
  workers.submit([pending, answer, main_context] {
    pending->answer = answer(pending->url);
    g_main_context_invoke_full(main_context, G_PRIORITY_DEFAULT, &finish_on_main, pending,
                               &delete_pending);
  });
}

void finish_scheme_request(WebKitURISchemeRequest* request, const LocalAnswer& answer) {
  GObjectPtr<GInputStream> stream{
      g_memory_input_stream_new_from_data(g_memdup2(answer.body.data(), answer.body.size()),
                                          static_cast<gssize>(answer.body.size()), g_free)};
  GObjectPtr<WebKitURISchemeResponse> response{
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.body.size()))};
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status),
                                        answer.reason.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace platform::detail
