// Reading the messages that pages post.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bridge/invoke_key.h"

namespace platform {

// The largest message that the bridge reads, in UTF-8 bytes: the bridge script posts no longer
// call, and longer messages are dropped unread.
inline constexpr std::size_t kMaxMessageBytes = std::size_t{1} << 20;

// The length of a document's token: 128 bits in lower-case hexadecimal digits.
inline constexpr std::size_t kDocumentTokenDigits = 32;

// A call that carried the right key.
struct InvokeRequest {
  std::string token;     // the calling document's: `kDocumentTokenDigits` lower-case hex digits
  std::uint64_t id = 0;  // at most 2^53 - 1, exact in a JavaScript number
  // The name as sent; a lone surrogate that the page sent escaped is kept in its three-byte
  // generalised UTF-8 form, so that the answer can name it exactly.
  std::string command;
};

// What a message turned out to be.
struct ReadMessage {
  enum class Kind {
    kUnreadable,  // longer than the limit, not JSON, not an object, or not a call's members
    kWrongKey,    // an object whose "key" is missing, not a string or not the run's key
    kCall,        // a call with the right key: `request`
  };
  Kind kind = Kind::kUnreadable;
  InvokeRequest request;
};

// Reads one message. The JSON is checked in one pass that builds nothing; then the key is
// compared before anything else is decoded; then the call's members must be exactly "key",
// "token" (a string of `kDocumentTokenDigits` lower-case hex digits), "id" (an integer from 0 to
// 2^53 - 1), "cmd" (a string) and "args" (an object, of any content and depth). A message with the
// right key and other members is unreadable: the bridge script never sends one.
ReadMessage read_message(std::string_view message, const InvokeKey& key);

// Whether `page_url` lies on `local_origin` ("scheme://host"): same scheme and the same
// authority, without user information or another port (ASCII case ignored).
bool is_local_page(std::string_view page_url, std::string_view local_origin);

}  // namespace platform
