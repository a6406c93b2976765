// Answers a web view's requests on the local origin. Each request is deferred on the UI thread,
// its answer is computed by a worker, and back on the UI thread the response is made and the
// deferral completed. A request that cannot be read or answered gets 400 "Bad Request" without a
// body; every deferral is completed, at the latest when the requests' owner ends. COM objects are
// touched on the UI thread only: workers see the address text and the answer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "com_object.h"
#include "platform/core/worker_pool.h"
#include "platform/local_origin/answer.h"
#include "ui_thread_queue.h"
#include "webview2_abi.h"

namespace platform::win {

// A stream over a copy of `body`, or none when it cannot be made.
ComRef<IStream> memory_stream(const std::vector<std::uint8_t>& body);

class LocalRequests : public std::enable_shared_from_this<LocalRequests> {
 public:
  using AnswerFn = std::function<LocalAnswer(std::string_view url)>;
  using MakeStreamFn = ComRef<IStream> (*)(const std::vector<std::uint8_t>& body);

  // `answer` must stay callable until `workers` ends; `ui` must outlive `workers`. The bodies'
  // streams are made by `make_stream` (a test puts one that fails).
  LocalRequests(ComRef<ICoreWebView2Environment> environment, AnswerFn answer,
                detail::WorkerPool& workers, UiThreadQueue& ui,
                MakeStreamFn make_stream = memory_stream);
  LocalRequests(const LocalRequests&) = delete;
  LocalRequests& operator=(const LocalRequests&) = delete;
  // Completes the deferrals of the requests still being answered.
  ~LocalRequests();

  // Takes one WebResourceRequested event (UI thread).
  void take(ICoreWebView2WebResourceRequestedEventArgs* args);

 private:
  struct Pending {
    ComRef<ICoreWebView2WebResourceRequestedEventArgs> args;
    ComRef<ICoreWebView2Deferral> deferral;
  };

  void finish(std::uint64_t id, const LocalAnswer& answer);
  // Sets the response for `answer`, or for 400 when that cannot be made.
  void respond(ICoreWebView2WebResourceRequestedEventArgs* args, const LocalAnswer& answer);
  ComRef<ICoreWebView2WebResourceResponse> make_response(const LocalAnswer& answer);

  ComRef<ICoreWebView2Environment> environment_;
  AnswerFn answer_;
  detail::WorkerPool& workers_;
  UiThreadQueue& ui_;
  MakeStreamFn make_stream_;
  std::map<std::uint64_t, Pending> pending_;
  std::uint64_t next_id_ = 0;
};

}  // namespace platform::win
