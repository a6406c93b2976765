// Answers the local origin's requests of WebKitGTK's custom scheme: each request is taken on the
// main thread, its answer is computed by a worker, and the request is finished back on the main
// thread. A worker sees the request's address and its answer, nothing of the engine's. A request
// whose web view went away meanwhile is dropped unanswered.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "main_context_queue.h"
#include "platform/core/worker_pool.h"
#include "platform/local_origin/answer.h"

namespace platform::detail {

using LocalAnswerFn = std::function<LocalAnswer(std::string_view url)>;

class SchemeRequests {
 public:
  // The answers are computed by `workers` and come back through `main`; the pool must be stopped
  // before the requests end, and nothing that `main` still holds from them is run after that.
  SchemeRequests(WorkerPool& workers, MainContextQueue& main);
  SchemeRequests(const SchemeRequests&) = delete;
  SchemeRequests& operator=(const SchemeRequests&) = delete;
  ~SchemeRequests();

  // Starts answering `request` (main thread). `answer` is called on a worker.
  void take(WebKitURISchemeRequest* request, const LocalAnswerFn& answer);

  // Releases the requests still waiting for their answers, unanswered (main thread).
  void drop_all();

 private:
  struct Pending;
  void finish(std::uint64_t id, const LocalAnswer& answer);

  WorkerPool& workers_;
  MainContextQueue& main_;
  std::map<std::uint64_t, std::unique_ptr<Pending>> pending_;
  std::uint64_t next_id_ = 0;
};

// Finishes `request` with `answer` (main thread).
void finish_scheme_request(WebKitURISchemeRequest* request, const LocalAnswer& answer);

}  // namespace platform::detail
