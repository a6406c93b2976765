// The local origin's answer to a request: the page that the asset table holds for the request's
// path (or the start page), with its content type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/local_origin/asset_table.h"

namespace platform {

struct LocalAnswer {
  int status;
  std::string reason;                                        // reason phrase
  std::vector<std::pair<std::string, std::string>> headers;  // in order
  std::vector<std::uint8_t> body;
};

// `url` is the full request address; `origin` is the local origin as scheme://host (no trailing
// '/'). An address that does not begin with the origin is taken as a path on it.
LocalAnswer answer_local_request(const Assets& assets, std::string_view url,
                                 std::string_view origin);

// The answer to a request that cannot be parsed: 400 "Bad Request", no body.
LocalAnswer bad_request_answer();

}  // namespace platform
