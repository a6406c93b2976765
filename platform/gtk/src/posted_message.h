// What the bridge script posts to the shell in a WebKitGTK web view: the calling page's address
// as it was when the message was posted, beside the message. WebKit tells the handler nothing
// about the sender, and the view's own address may already be the next page's by the time the
// handler runs.
#pragma once

#include <jsc/jsc.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

struct PostedMessage {
  std::string text;
  // The sender's address; empty for a bare text posted by page code, which the bridge then
  // counts as remote.
  std::string page_url;
};

// The post function for the bridge script: posts [location.href, message] through the
// "lumeta" message handler, both captured when the script starts.
std::string_view posted_message_function();

// Reads a posted value: the pair that the post function sends, or a bare text. Nothing for any
// other value.
std::optional<PostedMessage> read_posted_message(JSCValue* value);

}  // namespace platform::detail
