/*
 * Hands WebKitGTK scheme requests to workers and finishes them on the main thread. take files each
 * request under a fresh id in pending_, and the worker's answer is posted back to the main queue.
 * finish then looks the id up, so answers for requests already cleared by drop_all find nothing
 * and are discarded. finish_scheme_request turns a LocalAnswer into a WebKit response.
 */
#include "scheme_handler.h"

#include <string>
#include <utility>

#include "gobject_ptr.h"

namespace platform::detail {

// A request waiting for its answer: referenced, and released, on the main thread only.
struct SchemeRequests::Pending {
  GObjectPtr<WebKitURISchemeRequest> request;
  GWeakRef view;  // the requesting web view, cleared when it goes

  // Holds its own reference on the request and only a weak one on the view, so a waiting request
  // keeps no view alive.
  explicit Pending(WebKitURISchemeRequest* request_in)
      : request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request_in))) {
    g_weak_ref_init(&view, webkit_uri_scheme_request_get_web_view(request_in));
  }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;
  ~Pending() { g_weak_ref_clear(&view); }
};

SchemeRequests::SchemeRequests(WorkerPool& workers, MainContextQueue& main)
    : workers_(workers), main_(main) {}

SchemeRequests::~SchemeRequests() = default;

void SchemeRequests::take(WebKitURISchemeRequest* request, const LocalAnswerFn& answer) {
  const char* url = webkit_uri_scheme_request_get_uri(request);
  if (url == nullptr) {
    finish_scheme_request(request, bad_request_answer());
    return;
  }
  // Ids only grow, so no id is reused after drop_all, and a stale answer cannot finish a newer
  // request.
  const std::uint64_t id = next_id_++;
  pending_.emplace(id, std::make_unique<Pending>(request));
  // The worker gets the address and hands back the answer, both plain data.
  workers_.submit([this, id, answer, address = std::string(url)] {
    // The answer is computed on the worker before posting, so only finish runs on the main thread.
    main_.post([this, id, answered = answer(address)] { finish(id, answered); });
  });
}

void SchemeRequests::drop_all() {
  pending_.clear();
}

void SchemeRequests::finish(std::uint64_t id, const LocalAnswer& answer) {
  const auto found = pending_.find(id);
  if (found == pending_.end()) return;
  // The entry leaves the map first. When finish returns, the request's reference is released,
  // whether it was answered or not.
  const std::unique_ptr<Pending> pending = std::move(found->second);
  pending_.erase(found);
  if (GObjectPtr<GObject> view{static_cast<GObject*>(g_weak_ref_get(&pending->view))}) {
    finish_scheme_request(pending->request.get(), answer);
  }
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
    // A Content-Type header, in any ASCII case, also sets the response's content type. Every
    // header still goes into the header list, in order.
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace platform::detail
