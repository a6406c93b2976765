/*
 * Holds each deferred request in pending_ under an id from a rising counter, and a worker's result
 * finds its request again by that id on the UI thread. take reads the address and defers the
 * event, and finish pulls the entry out and responds. respond builds the response through
 * make_response, which turns a body into a stream with make_stream_ and asks the environment for
 * the response object.
 */
#include "local_requests.h"

#include <shlwapi.h>

#include <climits>
#include <optional>
#include <string>
#include <utility>

#include "platform/os/wide_text.h"

namespace platform::win {
namespace {

std::optional<std::string> request_address(ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComRef<ICoreWebView2WebResourceRequest> request;
  CoTaskText uri;
  // Any failed call or a null URI gives no address, and take then answers 400 at once.
  if (FAILED(args->get_Request(request.put())) || !request || FAILED(request->get_Uri(uri.put())) ||
      !uri.get()) {
    return std::nullopt;
  }
  return uri.utf8();
}

std::wstring header_lines(const LocalAnswer& answer) {
  std::string headers;
  for (const auto& [name, value] : answer.headers) {
    // Headers are joined by CRLF, with none after the last. For example, Content-Type text/html
    // and Cache-Control no-store give "Content-Type: text/html\r\nCache-Control: no-store".
    if (!headers.empty()) headers += "\r\n";
    headers.append(name).append(": ").append(value);
  }
  return to_wide(headers);
}

}  // namespace

ComRef<IStream> memory_stream(const std::vector<std::uint8_t>& body) {
  // SHCreateMemStream takes a UINT size, so a larger body gets no stream and is answered as 400.
  if (body.size() > UINT_MAX) return {};
  return ComRef<IStream>::adopt(SHCreateMemStream(body.data(), static_cast<UINT>(body.size())));
}

LocalRequests::LocalRequests(ComRef<ICoreWebView2Environment> environment, AnswerFn answer,
                             detail::WorkerPool& workers, UiThreadQueue& ui,
                             MakeStreamFn make_stream)
    : environment_(std::move(environment)),
      answer_(std::move(answer)),
      workers_(workers),
      ui_(ui),
      make_stream_(make_stream) {}

LocalRequests::~LocalRequests() {
  // These deferrals are completed with no response set.
  for (auto& [id, pending] : pending_) pending.deferral->Complete();
}

void LocalRequests::take(ICoreWebView2WebResourceRequestedEventArgs* args) {
  if (!args) return;
  ComRef<ICoreWebView2Deferral> deferral;
  if (FAILED(args->GetDeferral(deferral.put())) || !deferral) {
    respond(args, bad_request_answer());  // cannot be answered later: answered now
    return;
  }
  std::optional<std::string> url = request_address(args);
  if (!url) {
    respond(args, bad_request_answer());
    deferral->Complete();
    return;
  }
  const std::uint64_t id = next_id_++;
  pending_.emplace(id, Pending{ComRef<ICoreWebView2WebResourceRequestedEventArgs>::share(args),
                               std::move(deferral)});
  workers_.submit(
      [self = weak_from_this(), id, url = std::move(*url), answer = answer_, &ui = ui_]() mutable {
        ui.post([self = std::move(self), id, result = answer(url)] {
          // When the requests' owner ended first, lock fails and the result is dropped; the
          // destructor already completed that deferral.
          if (auto requests = self.lock()) requests->finish(id, result);
        });
      });
}

void LocalRequests::finish(std::uint64_t id, const LocalAnswer& answer) {
  const auto found = pending_.find(id);
  if (found == pending_.end()) return;
  // The entry leaves pending_ before the response is set, so the destructor can never complete
  // this deferral a second time.
  Pending pending = std::move(found->second);
  pending_.erase(found);
  respond(pending.args.get(), answer);
  pending.deferral->Complete();
}

void LocalRequests::respond(ICoreWebView2WebResourceRequestedEventArgs* args,
                            const LocalAnswer& answer) {
  ComRef<ICoreWebView2WebResourceResponse> response = make_response(answer);
  // The fallback is skipped when the answer already was 400, since it would fail the same way.
  // When no response can be made at all, the caller still completes the deferral.
  if (!response && answer.status != 400) response = make_response(bad_request_answer());
  if (response) args->put_Response(response.get());
}

ComRef<ICoreWebView2WebResourceResponse> LocalRequests::make_response(const LocalAnswer& answer) {
  ComRef<ICoreWebView2WebResourceResponse> response;
  ComRef<IStream> content;
  // An empty body passes a null stream, which gives a response without content.
  if (!answer.body.empty()) {
    content = make_stream_(answer.body);
    if (!content) return response;
  }
  if (FAILED(environment_->CreateWebResourceResponse(
          content.get(), answer.status, to_wide(answer.reason).c_str(),
          header_lines(answer).c_str(), response.put()))) {
    response.reset();
  }
  return response;
}

}  // namespace platform::win
