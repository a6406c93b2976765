// Answers the local origin's requests of WebKitGTK's custom scheme: each request is taken on the
// main thread, its answer is computed by a worker, and the request is finished back on the main
// context. A request whose web view went away meanwhile is dropped unanswered.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string_view>

#include "platform/core/worker_pool.h"
#include "platform/local_origin/answer.h"

namespace platform::detail {

using LocalAnswerFn = std::function<LocalAnswer(std::string_view url)>;

// Starts answering `request` (main thread). `answer` must stay callable until `workers` ends.
void answer_scheme_request(WebKitURISchemeRequest* request, const LocalAnswerFn& answer,
                           WorkerPool& workers);

// Finishes `request` with `answer` (main thread).
void finish_scheme_request(WebKitURISchemeRequest* request, const LocalAnswer& answer);

}  // namespace platform::detail
